// The publisher's HTTP replies: head, length and body, chunked or not, as the request code and
// the launcher's fetch rules read them from a real connection.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "HttpFetch.h"
#include "LoopbackReplier.h"
#include "platform/http.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kTextBufferChars = 1024;
constexpr int kShortTextChars = 64;

LoopbackReplier& replier() {
    static LoopbackReplier server = [] {
        // The reply must come from the server here, never from a proxy on the way.
        for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
            qunsetenv(variable);
        }
        return LoopbackReplier();
    }();
    return server;
}

QString addressOf(const char* object) {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(replier().port()).arg(QLatin1String(object));
}

// The request procedure by itself: whatever the head says, no more body than was sent, and
// never more than an announced length.
void readRaw(qsizetype replySize) {
    HttpRequest::Timeouts timeouts;
    timeouts.connect = std::chrono::seconds(2);
    timeouts.idle = std::chrono::seconds(2);
    timeouts.total = std::chrono::seconds(5);
    HttpRequest request(timeouts);
    if (!request.send("127.0.0.1", replier().port(), "raw", "KIV", {})) {
        FuzzCheck(request.error() != 0, "a failed send without its error");
        return;
    }
    FuzzCheck(request.status() >= 0 && request.status() <= 999, "a status of more than three digits");
    quint64 total = 0;
    char buffer[700];
    qint64 read = 0;
    while ((read = request.read(buffer, sizeof buffer)) > 0) {
        total += static_cast<quint64>(read);
    }
    FuzzCheck(total <= static_cast<quint64>(replySize), "more body than the reply held");
    if (const std::optional<quint64> length = request.contentLength()) {
        FuzzCheck(total <= *length, "a body past its announced length");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    // The first byte picks the reader, the rest is the reply.
    const QByteArray choice = input.take(1);
    const QByteArray reply = input.rest();
    replier().answerNext(reply);
    QString text;
    switch (choice.isEmpty() ? 0 : static_cast<unsigned char>(choice[0]) % 3) {
        case 0:
            if (HttpGetTextResult(addressOf("feed"), text, kTextBufferChars).ok()) {
                FuzzCheck(text.size() < kTextBufferChars, "a text over its buffer");
            } else {
                FuzzCheck(text.isEmpty(), "a failed fetch with a text");
            }
            break;
        case 1:
            if (HttpGetShortText(addressOf("short"), text, kShortTextChars)) {
                FuzzCheck(text.size() < kShortTextChars, "a short text over its buffer");
            }
            break;
        default:
            readRaw(reply.size());
            break;
    }
    replier().finish();
    return 0;
}
