#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

// One plain HTTP/1.1 GET, driven step by step the way the launcher reads its answers: send and
// wait for the answer's head, look at its status and length, then pull the body in pieces of
// the caller's size. Everything runs on the calling thread; requests on different threads are
// independent. Nothing is cached, redirects are not followed, the proxy comes from the
// environment (http_proxy, no_proxy), and only http is spoken.
class HttpRequest {
public:
    struct Timeouts {
        std::chrono::milliseconds connect{60000};
        // The transfer fails once this long passes without a byte arriving.
        std::chrono::milliseconds idle{30000};
        // The whole request, from send() to the body's last byte, fails once this much time has
        // passed, however steadily bytes arrive; the time the caller spends between reads counts
        // too. Zero sets no such limit.
        std::chrono::milliseconds total{0};
    };

    // Once `flag` is set, from any thread, the waiting send() or read() fails within a tenth
    // of a second (error CURLE_ABORTED_BY_CALLBACK). The flag must outlive the request.
    void setCancelFlag(const std::atomic<bool>* flag);

    explicit HttpRequest(Timeouts timeouts);
    HttpRequest() : HttpRequest(Timeouts{}) {}
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Sends GET for `object` (the request target without its leading "/") to host:port with
    // the agent and the header lines (each "Name: value", sent byte for byte), and waits for
    // the status line and headers. Bytes a request line cannot carry (blanks, controls,
    // non-ASCII, "#") go percent-encoded. The host must be a plain name or address: anything
    // that could make it mean another host, port or user is refused. False when the request
    // could not be made or no answer head arrived; error() says why. Call once.
    bool send(const QByteArray& host, quint16 port, const QByteArray& object, const QByteArray& agent,
              const QList<QByteArray>& headerLines);

    // The answer's status code; 0 before a head arrived.
    int status() const;
    // The value of the answer's header `name` (any letter case), blanks around it removed; the
    // last one when it came more than once; empty when it did not come.
    QByteArray header(QByteArrayView name) const;
    // The Content-Length the answer announced; nothing when it announced none.
    std::optional<quint64> contentLength() const;
    // Up to `size` bytes of the body, waiting for at least one: the number read, 0 at the
    // body's end, -1 when the transfer failed (error() says why).
    qint64 read(char* buffer, qint64 size);
    // The transfer error of the step that failed (a libcurl CURLcode), 0 while none did.
    int error() const;

private:
    struct Transfer;
    std::unique_ptr<Transfer> m_transfer;
};
