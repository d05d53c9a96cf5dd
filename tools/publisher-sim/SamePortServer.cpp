#include "SamePortServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <memory>

namespace {

// The first byte of a TLS record that carries a handshake, such as the ClientHello.
constexpr unsigned char kTlsHandshake = 0x16;
// How often a kept-alive connection looks whether the server is stopping.
constexpr int kIdleSliceMs = 50;

struct Timeouts {
    int readMs;
    int writeMs;
};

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
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(socket_t socket, Timeouts timeouts) : m_socket(socket), m_timeouts(timeouts) {}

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

protected:
    socket_t m_socket;
    Timeouts m_timeouts;
};

namespace {

class PlainStream : public ConnectionStream {
public:
    using ConnectionStream::ConnectionStream;

    ssize_t read(char* data, size_t size) override {
        return is_readable() ? ::recv(m_socket, data, size, 0) : -1;
    }
    ssize_t write(const char* data, size_t size) override {
        return is_writable() ? ::send(m_socket, data, size, MSG_NOSIGNAL) : -1;
    }
};

class TlsStream : public ConnectionStream {
public:
    TlsStream(socket_t socket, Timeouts timeouts, SSL* ssl)
        : ConnectionStream(socket, timeouts), m_ssl(ssl) {}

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
    ssize_t write(const char* data, size_t size) override {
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
    if (waitFor(socket, POLLIN, toMs(read_timeout_sec_, read_timeout_usec_)) &&
        ::recv(socket, &first, 1, MSG_PEEK) == 1) {
        if (first == kTlsHandshake) {
            served = serveTls(socket);
        } else {
            PlainStream stream(socket, {toMs(read_timeout_sec_, read_timeout_usec_),
                                        toMs(write_timeout_sec_, write_timeout_usec_)});
            served = serveRequests(stream);
        }
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return served;
}

bool SamePortServer::serveTls(socket_t socket) {
    const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(m_tls), SSL_free);
    if (!ssl || SSL_set_fd(ssl.get(), socket) != 1 || SSL_accept(ssl.get()) != 1) {
        return false;
    }
    TlsStream stream(
        socket, {toMs(read_timeout_sec_, read_timeout_usec_), toMs(write_timeout_sec_, write_timeout_usec_)},
        ssl.get());
    const bool served = serveRequests(stream);
    SSL_shutdown(ssl.get());
    return served;
}

bool SamePortServer::serveRequests(ConnectionStream& stream) {
    bool served = true;
    for (std::size_t left = keep_alive_max_count_; left > 0 && served; --left) {
        // An idle connection ends at the keep-alive timeout or as soon as the server stops.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (!stream.waitForRequest(kIdleSliceMs)) {
            if (svr_sock_ == INVALID_SOCKET || std::chrono::steady_clock::now() >= until) {
                return served;
            }
        }
        bool closed = false;
        served = process_request(stream, left == 1, closed, nullptr);
        if (closed) {
            break;
        }
    }
    return served;
}
