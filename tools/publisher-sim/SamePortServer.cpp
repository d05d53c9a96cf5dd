#include "SamePortServer.h"

#include "RawAnswer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The first byte of a TLS record that carries a handshake, such as the ClientHello.
constexpr unsigned char kTlsHandshake = 0x16;
// How often a kept-alive connection looks whether the server is stopping.
constexpr int kIdleSliceMs = 50;

int toMs(time_t seconds, time_t microseconds) {
    return static_cast<int>(seconds * 1000 + microseconds / 1000);
}

bool waitFor(socket_t socket, short events, int timeoutMs) {
    pollfd watched{socket, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void addressOf(socket_t socket, bool peer, std::string& ip, int& port) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    const int got = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    std::array<char, INET_ADDRSTRLEN> text{};
    if (got == 0 && address.sin_family == AF_INET &&
        ::inet_ntop(AF_INET, &address.sin_addr, text.data(), text.size())) {
        ip = text.data();
        port = ntohs(address.sin_port);
    }
}

}  // namespace

// One accepted connection, plain or TLS, as the library's request handling reads and writes it.
// A raw answer asked for by the route handler replaces the library's answer on its first write.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(socket_t socket, StreamTimeouts timeouts, std::function<bool()> stopping)
        : m_socket(socket), m_timeouts(timeouts), m_stopping(std::move(stopping)) {}

    virtual bool waitForRequest(int timeoutMs) const { return waitFor(m_socket, POLLIN, timeoutMs); }

    bool is_readable() const override { return waitFor(m_socket, POLLIN, m_timeouts.readMs); }
    bool is_writable() const override { return waitFor(m_socket, POLLOUT, m_timeouts.writeMs); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_socket, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_socket, false, ip, port);
    }
    socket_t socket() const override { return m_socket; }

    ssize_t write(const char* data, size_t size) final {
        if (const std::optional<RawAnswer> raw = takeRawAnswer()) {
            const RawConnection connection{
                [this](const char* bytes, std::size_t count) { return sendAll(bytes, count); },
                [this](int waitMs) { return waitFor(m_socket, POLLRDHUP, waitMs); }, m_stopping};
            m_ended = deliverRaw(*raw, connection) ? Ending::Reset : Ending::Close;
            // The library's own answer must not follow.
            return -1;
        }
        return m_ended == Ending::None ? writeBytes(data, size) : -1;
    }

    // After a raw answer the connection takes no further request.
    bool endedByRawAnswer() const { return m_ended != Ending::None; }
    bool mustReset() const { return m_ended == Ending::Reset; }

protected:
    virtual ssize_t writeBytes(const char* data, size_t size) = 0;

    socket_t m_socket;
    StreamTimeouts m_timeouts;

private:
    enum class Ending { None, Close, Reset };

    bool sendAll(const char* data, std::size_t size) {
        for (std::size_t sent = 0; sent < size;) {
            const ssize_t put = writeBytes(data + sent, size - sent);
            if (put <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(put);
        }
        return true;
    }

    std::function<bool()> m_stopping;
    Ending m_ended = Ending::None;
};

namespace {

class PlainStream : public ConnectionStream {
public:
    using ConnectionStream::ConnectionStream;

    ssize_t read(char* data, size_t size) override {
        return is_readable() ? ::recv(m_socket, data, size, 0) : -1;
    }
    ssize_t writeBytes(const char* data, size_t size) override {
        return is_writable() ? ::send(m_socket, data, size, MSG_NOSIGNAL) : -1;
    }
};

class TlsStream : public ConnectionStream {
public:
    TlsStream(socket_t socket, StreamTimeouts timeouts, std::function<bool()> stopping, SSL* ssl)
        : ConnectionStream(socket, timeouts, std::move(stopping)), m_ssl(ssl) {}

    // Bytes OpenSSL already decrypted never show on the socket.
    bool is_readable() const override { return SSL_pending(m_ssl) > 0 || ConnectionStream::is_readable(); }
    bool waitForRequest(int timeoutMs) const override {
        return SSL_pending(m_ssl) > 0 || ConnectionStream::waitForRequest(timeoutMs);
    }
    ssize_t read(char* data, size_t size) override {
        if (!is_readable()) {
            return -1;
        }
        const int n = SSL_read(m_ssl, data, static_cast<int>(size));
        return n > 0 ? n : (SSL_get_error(m_ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
    }
    ssize_t writeBytes(const char* data, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        const int n = SSL_write(m_ssl, data, static_cast<int>(size));
        return n > 0 ? n : -1;
    }

private:
    SSL* m_ssl;
};

}  // namespace

bool SamePortServer::process_and_close_socket(socket_t socket) {
    // Blocking calls, the TLS handshake above all, give up after the server's timeouts rather
    // than hold a worker for a client that went quiet.
    const timeval readTimeout{read_timeout_sec_, static_cast<suseconds_t>(read_timeout_usec_)};
    const timeval writeTimeout{write_timeout_sec_, static_cast<suseconds_t>(write_timeout_usec_)};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof(readTimeout));
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &writeTimeout, sizeof(writeTimeout));

    unsigned char first = 0;
    bool served = false;
    bool reset = false;
    if (waitFor(socket, POLLIN, toMs(read_timeout_sec_, read_timeout_usec_)) &&
        ::recv(socket, &first, 1, MSG_PEEK) == 1) {
        if (first == kTlsHandshake) {
            served = serveTls(socket, reset);
        } else {
            PlainStream stream(socket, timeouts(), [this] { return stopping(); });
            served = serveRequests(stream, reset);
        }
    }
    if (reset) {
        // A close with nothing left to linger over sends RST instead of FIN.
        const linger abort{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    } else {
        ::shutdown(socket, SHUT_RDWR);
    }
    ::close(socket);
    return served;
}

bool SamePortServer::serveTls(socket_t socket, bool& reset) {
    if (m_stallsTls()) {
        // The ClientHello stays unanswered until the client gives up.
        while (!stopping() && !waitFor(socket, POLLRDHUP, kIdleSliceMs)) {
        }
        return false;
    }
    const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(m_tls), SSL_free);
    if (!ssl || SSL_set_fd(ssl.get(), socket) != 1 || SSL_accept(ssl.get()) != 1) {
        return false;
    }
    TlsStream stream(
        socket, timeouts(), [this] { return stopping(); }, ssl.get());
    const bool served = serveRequests(stream, reset);
    if (!reset) {
        SSL_shutdown(ssl.get());
    }
    return served;
}

bool SamePortServer::serveRequests(ConnectionStream& stream, bool& reset) {
    bool served = true;
    for (std::size_t left = keep_alive_max_count_; left > 0 && served; --left) {
        // An idle connection ends at the keep-alive timeout or as soon as the server stops.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (!stream.waitForRequest(kIdleSliceMs)) {
            if (stopping() || std::chrono::steady_clock::now() >= until) {
                return served;
            }
        }
        bool closed = false;
        // Only this request's handler may ask for a raw answer: none asked for before and never
        // written (the library wrote nothing) carries over.
        takeRawAnswer();
        served = process_request(stream, left == 1, closed, nullptr);
        if (stream.endedByRawAnswer()) {
            reset = stream.mustReset();
            return true;
        }
        if (closed) {
            break;
        }
    }
    return served;
}

bool SamePortServer::stopping() const {
    return svr_sock_ == INVALID_SOCKET;
}

StreamTimeouts SamePortServer::timeouts() const {
    return {toMs(read_timeout_sec_, read_timeout_usec_), toMs(write_timeout_sec_, write_timeout_usec_)};
}
