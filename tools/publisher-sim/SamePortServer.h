#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <functional>
#include <utility>

class ConnectionStream;

struct StreamTimeouts {
    int readMs;
    int writeMs;
};

// An HTTP server that also speaks HTTPS on the same port, as the publisher's hosts do: the
// first byte of each connection tells a TLS handshake (0x16) from a plain request. The
// library's own accept loop, workers, routes and shutdown stay in charge; only what happens on
// an accepted connection is replaced.
class SamePortServer : public httplib::Server {
public:
    // `tls` must outlive the server. While `stallsTls` says so, a TLS handshake is never
    // answered: the client waits until it gives up.
    SamePortServer(SSL_CTX* tls, std::function<bool()> stallsTls)
        : m_tls(tls), m_stallsTls(std::move(stallsTls)) {}

private:
    // The library calls this on a worker for every accepted connection.
    bool process_and_close_socket(socket_t socket) override;
    // `reset` is set when the connection must end with a TCP reset.
    bool serveTls(socket_t socket, bool& reset);
    // Requests one after another while the client keeps the connection, as the library does.
    bool serveRequests(ConnectionStream& stream, bool& reset);
    bool stopping() const;
    StreamTimeouts timeouts() const;

    SSL_CTX* m_tls;
    std::function<bool()> m_stallsTls;
};
