#include "HttpAddress.h"

#include "LeadingNumber.h"
#include "endpoints.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr qsizetype kSchemeChars = 7;
constexpr quint16 kDefaultPort = 80;
}  // namespace

bool HasHttpScheme(QStringView address) {
    return address.startsWith(u"http://", Qt::CaseInsensitive);
}

bool IsOnAllowedDomain(QStringView address) {
    // Judged on the host the request goes to, never on text anywhere else in the address: a
    // query or a user part naming the publisher's domain proves nothing about the server.
    if (!HasHttpScheme(address)) {
        return false;
    }
    const std::optional<HttpTarget> target = SplitHttpAddress(address);
    if (!target) {
        return false;
    }
    const QStringList domains = endpoints::allowedDomains();
    return std::any_of(domains.begin(), domains.end(),
                       [&](const QString& domain) { return HostIsInDomain(target->host, domain); });
}

bool HostIsInDomain(QStringView host, QStringView domain) {
    if (domain.isEmpty() || host.size() < domain.size()) {
        return false;
    }
    if (host.compare(domain, Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Only the domain's owner can make names below it; below "127.0.0.1" there are none, and a
    // resolver's search list could turn such a name into anyone's.
    const bool numeric = std::all_of(domain.begin(), domain.end(),
                                     [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
    const QStringView below = host.right(domain.size() + 1);
    return !numeric && host.size() > below.size() && below.startsWith(u'.') &&
           below.mid(1).compare(domain, Qt::CaseInsensitive) == 0;
}

std::optional<HttpTarget> SplitHttpAddress(QStringView address) {
    const QStringView rest = address.mid(kSchemeChars);
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView hostPart = slash < 0 ? rest : rest.left(slash);
    const QStringView object = slash < 0 ? QStringView() : rest.mid(slash + 1);
    if (hostPart.size() > kMaxHostPartChars || object.size() > kMaxObjectChars) {
        return std::nullopt;
    }
    HttpTarget target{hostPart.toString(), kDefaultPort, object.toString()};
    if (const qsizetype colon = hostPart.indexOf(u':'); colon >= 0) {
        target.host = hostPart.left(colon).toString();
        // Kept to 16 bits as a port is; 0 is the connection's "default port", which is 80.
        const auto port = static_cast<quint16>(LeadingInt(hostPart.mid(colon + 1)));
        target.port = port == 0 ? kDefaultPort : port;
    }
    return target;
}
