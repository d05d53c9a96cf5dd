#include "HttpFetch.h"

#include "HttpAddress.h"
#include "platform/codepage.h"
#include "platform/http.h"
#include "platform/nofollow.h"

#include <QFile>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

constexpr char kAgent[] = "KIV";
// The blank before the first line end is what the publisher's services have always been sent.
constexpr char kRequestHeaders[] =
    "Accept-Language: zh-cn \r\nContent-Type: application/x-www-form-urlencoded\r\n";
constexpr qint64 kReadChunkBytes = 512;
constexpr auto kStagingBytes = static_cast<qsizetype>(kTextLimits.maxBytes);
constexpr std::size_t kFileBufferBytes = 256 * 1024;

HttpResult failed(HttpOutcome outcome, int error = 0) {
    return {outcome, error};
}

QList<QByteArray> requestHeaderLines() {
    QList<QByteArray> lines = QByteArray(kRequestHeaders).split('\n');
    lines.removeAll(QByteArray());
    for (QByteArray& line : lines) {
        line.chop(1);  // the "\r"
    }
    return lines;
}

// Connects and sends; no request when that failed, `result` then saying why. `deadline` holds
// for the whole request, reading included.
std::unique_ptr<HttpRequest> sendRequest(QStringView address, std::chrono::milliseconds deadline,
                                         const std::atomic<bool>* cancel, HttpResult& result,
                                         const QList<QByteArray>& extraHeaderLines = {}) {
    const std::optional<HttpTarget> target = SplitHttpAddress(address);
    if (!target) {
        result = failed(HttpOutcome::AddressRefused);
        return nullptr;
    }
    HttpRequest::Timeouts timeouts;
    timeouts.total = deadline;
    auto request = std::make_unique<HttpRequest>(timeouts);
    request->setCancelFlag(cancel);
    if (!request->send(target->host.toUtf8(), target->port, target->object.toUtf8(), kAgent,
                       requestHeaderLines() + extraHeaderLines)) {
        result = failed(HttpOutcome::SendFailed, request->error());
        return nullptr;
    }
    return request;
}

// Reads chunks of `chunkBytes` into `store` until the body ends or a read fails; the bytes
// received, or nothing when `store` refused a chunk.
template <class Store>
std::optional<quint64> readChunks(HttpRequest& request, qint64 chunkBytes, const Store& store) {
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    quint64 total = 0;
    for (;;) {
        const qint64 read = request.read(chunk.data(), chunkBytes);
        if (read <= 0) {
            return total;
        }
        if (!store(chunk.constData(), read)) {
            return std::nullopt;
        }
        total += static_cast<quint64>(read);
    }
}

HttpResult downloadTo(QStringView address, const QString& path, const HttpLimits& limits,
                      const std::atomic<bool>* cancel = nullptr) {
    HttpOpenedBody opened = OpenHttpBody(address, cancel, limits);
    if (!opened.body) {
        return opened.result;
    }
    HttpBody& body = *opened.body;
    const std::optional<quint64> received = WriteHttpBody(*body.request, path, kReadChunkBytes);
    if (!received) {
        return failed(HttpOutcome::FileNotWritable);
    }
    if (*received < body.length) {
        return failed(HttpOutcome::ShortBody, body.request->error());
    }
    return {};
}

// The answer's head as the request procedure reads it: a status other than 404 and an
// announced length within the limits.
HttpOpenedBody checkedBody(std::unique_ptr<HttpRequest> request, const HttpLimits& limits) {
    HttpOpenedBody opened;
    // Every status but 404 is read, server errors and redirects included: the publisher's
    // error pages carry the same formats.
    const std::optional<quint64> length = request->contentLength();
    if (request->status() <= 0) {
        opened.result = failed(HttpOutcome::NoStatus);
    } else if (request->status() == 404) {
        opened.result = failed(HttpOutcome::NotFound);
    } else if (!length || *length > kMaxHttpLength) {
        // The length is a 32-bit number on the wire's terms, so a larger one is as good as none.
        opened.result = failed(HttpOutcome::NoContentLength);
    } else if (*length > limits.maxBytes) {
        // Refused on the announcement alone; the transfer stops at the announced length, so a
        // body that passes here cannot grow past the cap either.
        opened.result = failed(HttpOutcome::TooLarge);
    } else {
        opened.body = HttpBody{std::move(request), *length};
    }
    return opened;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

const char* HttpOutcomeName(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Done:
            return "done";
        case HttpOutcome::AddressRefused:
            return "address refused";
        case HttpOutcome::SendFailed:
            return "send failed";
        case HttpOutcome::NoStatus:
            return "no status";
        case HttpOutcome::NotFound:
            return "not found";
        case HttpOutcome::NoContentLength:
            return "no content length";
        case HttpOutcome::ReadFailed:
            return "read failed";
        case HttpOutcome::ShortBody:
            return "short body";
        case HttpOutcome::TooLarge:
            return "too large";
        case HttpOutcome::FileNotWritable:
            return "file not writable";
        case HttpOutcome::RedirectRefused:
            return "redirect refused";
    }
    return "unknown";
}

HttpOpenedBody OpenHttpBody(QStringView address, const std::atomic<bool>* cancel, const HttpLimits& limits) {
    HttpOpenedBody opened;
    std::unique_ptr<HttpRequest> request = sendRequest(address, limits.deadline, cancel, opened.result);
    if (!request) {
        return opened;
    }
    return checkedBody(std::move(request), limits);
}

HttpFollowedBody OpenHttpBodyFollowingRedirects(QStringView address,
                                                const QList<QByteArray>& extraHeaderLines,
                                                const std::atomic<bool>* cancel, const HttpLimits& limits,
                                                int redirects) {
    HttpFollowedBody followed{{}, address.toString()};
    for (int hop = 0;; ++hop) {
        if (!IsOnAllowedDomain(followed.address)) {
            followed.opened.result =
                failed(hop == 0 ? HttpOutcome::AddressRefused : HttpOutcome::RedirectRefused);
            return followed;
        }
        std::unique_ptr<HttpRequest> request =
            sendRequest(followed.address, limits.deadline, cancel, followed.opened.result, extraHeaderLines);
        if (!request) {
            return followed;
        }
        const QByteArray location = request->header("Location");
        if (!isRedirect(request->status()) || location.isEmpty()) {
            followed.opened = checkedBody(std::move(request), limits);
            return followed;
        }
        const QUrl next = QUrl(followed.address).resolved(QUrl::fromEncoded(location));
        if (hop == redirects || next.scheme() != u"http") {
            followed.opened.result = failed(HttpOutcome::RedirectRefused);
            return followed;
        }
        followed.address = next.toString(QUrl::FullyEncoded);
    }
}

std::optional<quint64> WriteHttpBody(HttpRequest& request, QFileDevice& file, qint64 chunkBytes,
                                     const std::function<void(quint64)>& received) {
    // Staged here and written in large pieces: fewer write calls than the read chunks would
    // make, and what lands in the file is the same.
    QByteArray staged;
    staged.reserve(static_cast<qsizetype>(kFileBufferBytes));
    const auto flush = [&] {
        const bool written = file.write(staged) == staged.size();
        // Emptied but kept: clear() would hand the buffer back, and every piece would then fault
        // in fresh pages.
        staged.resize(0);
        return written;
    };
    quint64 total = 0;
    const std::optional<quint64> read = readChunks(request, chunkBytes, [&](const char* bytes, qint64 size) {
        staged.append(bytes, size);
        if (staged.size() >= static_cast<qsizetype>(kFileBufferBytes) && !flush()) {
            return false;
        }
        total += static_cast<quint64>(size);
        if (received) {
            received(total);
        }
        return true;
    });
    // A full disk is a failed download, not a finished one.
    if (!read || !flush() || !file.flush()) {
        return std::nullopt;
    }
    return read;
}

std::optional<quint64> WriteHttpBody(HttpRequest& request, const QString& path, qint64 chunkBytes,
                                     const std::function<void(quint64)>& received) {
    QFile file;
    if (!openForWritingNoFollow(file, path)) {
        return std::nullopt;
    }
    const std::optional<quint64> written = WriteHttpBody(request, file, chunkBytes, received);
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return written;
}

bool HttpGetText(QStringView address, QString& text, int bufferChars) {
    return HttpGetTextResult(address, text, bufferChars).ok();
}

HttpResult HttpGetTextResult(QStringView address, QString& text, int bufferChars) {
    text.clear();
    if (!HasHttpScheme(address)) {
        return failed(HttpOutcome::AddressRefused);
    }
    HttpOpenedBody opened = OpenHttpBody(address, nullptr, kTextLimits);
    if (!opened.body) {
        return opened.result;
    }
    HttpBody* body = &*opened.body;
    QByteArray staging;
    staging.reserve(kStagingBytes);
    const std::optional<quint64> received =
        readChunks(*body->request, kReadChunkBytes, [&](const char* bytes, qint64 size) {
            if (staging.size() + size > kStagingBytes) {
                return false;
            }
            staging.append(bytes, size);
            return true;
        });
    if (!received) {
        return failed(HttpOutcome::TooLarge);
    }
    if (*received < body->length) {
        return failed(HttpOutcome::ShortBody, body->request->error());
    }
    QString decoded = QString::fromUtf8(staging);
    // The text must leave room for its terminator in the caller's buffer.
    if (decoded.size() >= bufferChars) {
        return failed(HttpOutcome::TooLarge);
    }
    text = std::move(decoded);
    return {};
}

bool HttpSendGet(QStringView address) {
    return HttpSendGetResult(address).ok();
}

HttpResult HttpSendGetResult(QStringView address) {
    if (!HasHttpScheme(address)) {
        return failed(HttpOutcome::AddressRefused);
    }
    HttpResult result;
    sendRequest(address, kTextLimits.deadline, nullptr, result);
    return result;
}

bool HttpDownloadFile(QStringView address, const QString& path, const std::atomic<bool>* cancel) {
    return HttpDownloadFileResult(address, path, cancel).ok();
}

HttpResult HttpDownloadFileResult(QStringView address, const QString& path, const std::atomic<bool>* cancel) {
    if (!IsOnAllowedDomain(address)) {
        return failed(HttpOutcome::AddressRefused);
    }
    return downloadTo(address, path, kImageLimits, cancel);
}

bool HttpGetShortText(QStringView address, QString& text, int bufferChars) {
    return HttpGetShortTextResult(address, text, bufferChars).ok();
}

HttpResult HttpGetShortTextResult(QStringView address, QString& text, int bufferChars) {
    text.clear();
    if (!IsOnAllowedDomain(address)) {
        return failed(HttpOutcome::AddressRefused);
    }
    if (bufferChars <= 0) {
        return failed(HttpOutcome::TooLarge);
    }
    // The body and its terminator must fit the caller's buffer.
    const HttpLimits limits{kTextLimits.deadline, static_cast<quint64>(bufferChars) - 1};
    HttpOpenedBody opened = OpenHttpBody(address, nullptr, limits);
    if (!opened.body) {
        return opened.result;
    }
    HttpBody* body = &*opened.body;
    // One read of the announced length, however many pieces it arrives in.
    QByteArray bytes(static_cast<qsizetype>(body->length), '\0');
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const qint64 read = body->request->read(bytes.data() + filled, bytes.size() - filled);
        if (read < 0) {
            return failed(HttpOutcome::ReadFailed, body->request->error());
        }
        if (read == 0) {
            break;
        }
        filled += read;
    }
    bytes.truncate(filled);
    text = codepage::fromAnsi(bytes);
    return {};
}

HttpResult HttpFetchWithoutDomainCheck(QStringView address, const QString& path) {
    return downloadTo(address, path, kConfigLimits);
}
