#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Where a request goes: the address's host part split at its ":" into host and port, and the
// object after the first "/" (sent without that "/").
struct HttpTarget {
    QString host;
    quint16 port = 80;
    QString object;
};

inline constexpr qsizetype kMaxHostPartChars = 259;
inline constexpr qsizetype kMaxObjectChars = 511;

// The address begins with "http://" in any letter case.
bool HasHttpScheme(QStringView address);
// An http:// address whose host, as SplitHttpAddress finds the one the request connects to, is
// in one of the publisher's domains. Its port does not matter.
bool IsOnAllowedDomain(QStringView address);
// `host` is `domain` itself or, for a domain name, a name below it ("img.d.example" for
// "d.example"), in any letter case. A numeric address stands for itself alone.
bool HostIsInDomain(QStringView host, QStringView domain);
// Skips the first seven characters unseen (the scheme), then splits. Nothing when the host
// part or the object is over its limit.
std::optional<HttpTarget> SplitHttpAddress(QStringView address);
