#include "HttpFetch.h"

#include "HttpAddress.h"
#include "platform/codepage.h"
#include "platform/http.h"
#include "platform/nofollow.h"

#include <QFile>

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

thread_local int t_lastError = 0;
thread_local HttpOutcome t_lastOutcome = HttpOutcome::Done;

bool finish(HttpOutcome outcome, int error = 0) {
    t_lastOutcome = outcome;
    t_lastError = error;
    return outcome == HttpOutcome::Done;
}

QList<QByteArray> requestHeaderLines() {
    QList<QByteArray> lines = QByteArray(kRequestHeaders).split('\n');
    lines.removeAll(QByteArray());
    for (QByteArray& line : lines) {
        line.chop(1);  // the "\r"
    }
    return lines;
}

// Connects and sends; nothing when that failed, the outcome then recorded. `deadline` holds for
// the whole request, reading included.
std::unique_ptr<HttpRequest> sendRequest(QStringView address, std::chrono::milliseconds deadline,
                                         const std::atomic<bool>* cancel = nullptr) {
    const std::optional<HttpTarget> target = SplitHttpAddress(address);
    if (!target) {
        finish(HttpOutcome::AddressRefused);
        return nullptr;
    }
    HttpRequest::Timeouts timeouts;
    timeouts.total = deadline;
    auto request = std::make_unique<HttpRequest>(timeouts);
    request->setCancelFlag(cancel);
    if (!request->send(target->host.toUtf8(), target->port, target->object.toUtf8(), kAgent,
                       requestHeaderLines())) {
        finish(HttpOutcome::SendFailed, request->error());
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

bool downloadTo(QStringView address, const QString& path, const HttpLimits& limits,
                const std::atomic<bool>* cancel = nullptr) {
    std::optional<HttpBody> body = OpenHttpBody(address, cancel, limits);
    if (!body) {
        return false;
    }
    const std::optional<quint64> received = WriteHttpBody(*body->request, path, kReadChunkBytes);
    if (!received) {
        return finish(HttpOutcome::FileNotWritable);
    }
    if (*received < body->length) {
        return finish(HttpOutcome::ShortBody, body->request->error());
    }
    return finish(HttpOutcome::Done);
}

}  // namespace

std::optional<HttpBody> OpenHttpBody(QStringView address, const std::atomic<bool>* cancel,
                                     const HttpLimits& limits) {
    std::unique_ptr<HttpRequest> request = sendRequest(address, limits.deadline, cancel);
    if (!request) {
        return std::nullopt;
    }
    // Every status but 404 is read, server errors and redirects included: the publisher's
    // error pages carry the same formats.
    if (request->status() <= 0) {
        finish(HttpOutcome::NoStatus);
        return std::nullopt;
    }
    if (request->status() == 404) {
        finish(HttpOutcome::NotFound);
        return std::nullopt;
    }
    const std::optional<quint64> length = request->contentLength();
    // The length is a 32-bit number on the wire's terms, so a larger one is as good as none.
    if (!length || *length > kMaxHttpLength) {
        finish(HttpOutcome::NoContentLength);
        return std::nullopt;
    }
    // Refused on the announcement alone; the transfer stops at the announced length, so a body
    // that passes here cannot grow past the cap either.
    if (*length > limits.maxBytes) {
        finish(HttpOutcome::TooLarge);
        return std::nullopt;
    }
    return HttpBody{std::move(request), *length};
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
    text.clear();
    if (!HasHttpScheme(address)) {
        return finish(HttpOutcome::AddressRefused);
    }
    std::optional<HttpBody> body = OpenHttpBody(address, nullptr, kTextLimits);
    if (!body) {
        return false;
    }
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
        return finish(HttpOutcome::TooLarge);
    }
    if (*received < body->length) {
        return finish(HttpOutcome::ShortBody, body->request->error());
    }
    QString decoded = QString::fromUtf8(staging);
    // The text must leave room for its terminator in the caller's buffer.
    if (decoded.size() >= bufferChars) {
        return finish(HttpOutcome::TooLarge);
    }
    text = std::move(decoded);
    return finish(HttpOutcome::Done);
}

bool HttpSendGet(QStringView address) {
    if (!HasHttpScheme(address)) {
        return finish(HttpOutcome::AddressRefused);
    }
    return sendRequest(address, kTextLimits.deadline) != nullptr && finish(HttpOutcome::Done);
}

bool HttpDownloadFile(QStringView address, const QString& path, const std::atomic<bool>* cancel) {
    if (!IsOnAllowedDomain(address)) {
        return finish(HttpOutcome::AddressRefused);
    }
    return downloadTo(address, path, kImageLimits, cancel);
}

bool HttpGetShortText(QStringView address, QString& text, int bufferChars) {
    text.clear();
    if (!IsOnAllowedDomain(address)) {
        return finish(HttpOutcome::AddressRefused);
    }
    if (bufferChars <= 0) {
        return finish(HttpOutcome::TooLarge);
    }
    // The body and its terminator must fit the caller's buffer.
    const HttpLimits limits{kTextLimits.deadline, static_cast<quint64>(bufferChars) - 1};
    std::optional<HttpBody> body = OpenHttpBody(address, nullptr, limits);
    if (!body) {
        return false;
    }
    // One read of the announced length, however many pieces it arrives in.
    QByteArray bytes(static_cast<qsizetype>(body->length), '\0');
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const qint64 read = body->request->read(bytes.data() + filled, bytes.size() - filled);
        if (read < 0) {
            return finish(HttpOutcome::ReadFailed, body->request->error());
        }
        if (read == 0) {
            break;
        }
        filled += read;
    }
    bytes.truncate(filled);
    text = codepage::fromAnsi(bytes);
    return finish(HttpOutcome::Done);
}

bool HttpFetchToFile(QStringView address, const QString& path) {
    return downloadTo(address, path, kConfigLimits);
}

int HttpLastError() {
    return t_lastError;
}

HttpOutcome HttpLastOutcome() {
    return t_lastOutcome;
}
