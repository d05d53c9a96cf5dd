#pragma once

#include "platform/http.h"

#include <QFileDevice>
#include <QString>
#include <QStringView>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The launcher's own requests to the publisher: plain HTTP GETs on the calling thread, one
// request procedure for all. Every failure is reported by the result alone: a bool for the
// operations the launcher's callers know by name, an HttpResult saying which failure for those
// that want to tell (each bool operation has one: the same name ending in "Result").

// How an operation ended.
enum class HttpOutcome {
    Done,
    AddressRefused,   // scheme, allowed domains, or a host or object part over its limit
    SendFailed,       // no connection, or no answer head
    NoStatus,         // the head had no readable status
    NotFound,         // status 404
    NoContentLength,  // the answer announced no numeric length (chunked, for one)
    ReadFailed,       // the transfer broke off
    ShortBody,        // fewer bytes than announced
    TooLarge,         // more than the operation's buffer or cap holds
    FileNotWritable,
    RedirectRefused,  // a redirect off the publisher's domains, not to http://, or one too many
};

// The outcome's name, for logs: "done", "address refused"...
const char* HttpOutcomeName(HttpOutcome outcome);

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::Done;
    // The transfer error (a libcurl code) of the step that broke off, or 0.
    int error = 0;
    bool ok() const { return outcome == HttpOutcome::Done; }
};

// The longest body a request can announce: the length is a 32-bit number on the wire's terms.
inline constexpr quint64 kMaxHttpLength = 0xFFFFFFFF;

// What one request may cost: the time from sending to the body's last byte (zero: no limit but
// the connect and idle ones), and the longest body it takes. An announced length over the cap
// is refused before a byte of the body is read, and no body runs past its announced length.
struct HttpLimits {
    std::chrono::milliseconds deadline;
    quint64 maxBytes;
};
// The feeds and the notice text; HttpSendGet's wait for the answer head.
inline constexpr HttpLimits kTextLimits{std::chrono::seconds(10), 4096};
// The remote configuration, a few profile lines.
inline constexpr HttpLimits kConfigLimits{std::chrono::seconds(10), 64 * 1024};
// The feeds' images and the notice picture.
inline constexpr HttpLimits kImageLimits{std::chrono::seconds(30), 4 * 1024 * 1024};
// A package: anything the wire can announce, over a slow line.
inline constexpr HttpLimits kLargeBodyLimits{std::chrono::hours(2), kMaxHttpLength};

// The text of an http:// address (any letter case) decoded from UTF-8. Fails for a body over
// 4096 bytes or one that does not leave room for a terminator in `bufferChars`.
bool HttpGetText(QStringView address, QString& text, int bufferChars);
HttpResult HttpGetTextResult(QStringView address, QString& text, int bufferChars);
// Sends the request and does not read the answer.
bool HttpSendGet(QStringView address);
HttpResult HttpSendGetResult(QStringView address);
// Writes the body of an address on the allowed domains to `path` as WriteHttpBody does; a body
// that does not arrive whole leaves what came in the file. Within kImageLimits; a set `cancel`
// flag ends the waiting.
bool HttpDownloadFile(QStringView address, const QString& path, const std::atomic<bool>* cancel = nullptr);
HttpResult HttpDownloadFileResult(QStringView address, const QString& path,
                                  const std::atomic<bool>* cancel = nullptr);
// The body of an address on the allowed domains, decoded from the ANSI code page; only for a
// body announced shorter than `bufferChars`.
bool HttpGetShortText(QStringView address, QString& text, int bufferChars);
HttpResult HttpGetShortTextResult(QStringView address, QString& text, int bufferChars);

// The remote configuration: the body of one of the publisher's own fixed http:// addresses,
// which need no address check, written to `path` as HttpDownloadFile does, within kConfigLimits.
HttpResult HttpFetchWithoutDomainCheck(QStringView address, const QString& path);

// The request procedure up to the body, for a reader with rules of its own (the updater's
// download): sent, a status other than 404 and an announced length within `limits`, whose
// deadline then runs on through the reading. No body when any of that failed, the result then
// saying which. A set `cancel` flag ends the waiting.
struct HttpBody {
    std::unique_ptr<HttpRequest> request;
    quint64 length = 0;
};
struct HttpOpenedBody {
    std::optional<HttpBody> body;
    HttpResult result;
};
HttpOpenedBody OpenHttpBody(QStringView address, const std::atomic<bool>* cancel = nullptr,
                            const HttpLimits& limits = kLargeBodyLimits);
// The same for the updater's download, which a publisher may serve from elsewhere: the
// `extraHeaderLines` ("Name: value") go after the usual ones, and a redirect (301, 302, 303,
// 307 or 308 with a Location) is followed as the system's HTTP stack follows one, up to
// `redirects` times, as long as each target is an http:// address on the publisher's domains.
// `address` is then the one that answered.
struct HttpFollowedBody {
    HttpOpenedBody opened;
    QString address;
};
HttpFollowedBody OpenHttpBodyFollowingRedirects(QStringView address,
                                                const QList<QByteArray>& extraHeaderLines,
                                                const std::atomic<bool>* cancel, const HttpLimits& limits,
                                                int redirects);
// Writes an opened body to `path`, truncating it, in chunks of `chunkBytes` each written at
// once; `received` hears the running total after each chunk. A symbolic link at `path` is not
// followed but fails the write, as does anything else that is no plain file. The bytes received
// (fewer than announced when the transfer broke off), or nothing when the file could not be
// opened or written.
std::optional<quint64> WriteHttpBody(HttpRequest& request, const QString& path, qint64 chunkBytes,
                                     const std::function<void(quint64)>& received = {});
// The same into a file the caller opened for writing (and closes), for a caller with rules
// of its own about how the file is made.
std::optional<quint64> WriteHttpBody(HttpRequest& request, QFileDevice& file, qint64 chunkBytes,
                                     const std::function<void(quint64)>& received = {});
