#pragma once

#include <QByteArray>

#include <optional>

// What the updater keeps beside a package cut short: which package the bytes belong to (its
// signed SHA-256 and size) and the server's validator of what it sent (a strong ETag, else
// its Last-Modified date), so that the next try asks for the rest only of that very file.
struct ResumeState {
    QByteArray sha256;  // 32 raw bytes
    quint64 size = 0;
    QByteArray validator;
    bool operator==(const ResumeState&) const = default;
};

QByteArray ResumeStateText(const ResumeState& state);
// Nothing for text that is not exactly what ResumeStateText writes, or whose validator could
// not be sent back in a header as it stands.
std::optional<ResumeState> ParseResumeState(const QByteArray& text);

// The validator an answer's ETag and Last-Modified give: the ETag when it is a strong one
// (a weak one may not be sent back in If-Range), else the date; empty when neither can be
// sent back as it stands, and then nothing of the answer is resumed.
QByteArray ValidatorOf(const QByteArray& etag, const QByteArray& lastModified);

// The range a 206 answer says it carries ("bytes first-last/complete"); nothing when it says
// anything else.
struct ContentRange {
    quint64 first = 0;
    quint64 last = 0;
    quint64 complete = 0;
};
std::optional<ContentRange> ParseContentRange(const QByteArray& value);
