#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

class ConnectionStream;

// An HTTP server that also speaks HTTPS on the same port, as the publisher's hosts do: the
// first byte of each connection tells a TLS handshake (0x16) from a plain request. The
// library's own accept loop, workers, routes and shutdown stay in charge; only what happens on
// an accepted connection is replaced.
class SamePortServer : public httplib::Server {
public:
    // `tls` must outlive the server.
    explicit SamePortServer(SSL_CTX* tls) : m_tls(tls) {}

private:
    // The library calls this on a worker for every accepted connection.
    bool process_and_close_socket(socket_t socket) override;
    bool serveTls(socket_t socket);
    // Requests one after another while the client keeps the connection, as the library does.
    bool serveRequests(ConnectionStream& stream);

    SSL_CTX* m_tls;
};
