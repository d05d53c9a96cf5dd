/*
 * Checks reachability by resolving the URL's host with getaddrinfo and trying a non-blocking TCP
 * connect to each resolved address in turn, all under one deadline made from the timeout.
 * checkNetworkConnection validates the URL, picks the port and walks the candidates. connectWithin
 * opens, waits on and closes one socket. The first address that connects ends the search, and no
 * data is sent.
 */
#include "netcheck.h"

#include <QUrl>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// The connect is non-blocking, so the wait is bounded by poll against the shared deadline rather
// than by the kernel's own connect timeout; the socket is closed on every path once opened.
bool connectWithin(const addrinfo& address, Clock::time_point deadline) {
    const int fd =
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) {
        return false;
    }
    bool connected = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    // EINPROGRESS means the handshake is under way; any other failure leaves connected false.
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        for (;;) {
            // Recomputed each pass, so a poll cut short by a signal resumes with only the time
            // that is left.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                break;
            }
            const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // Writable only means the attempt finished; SO_ERROR tells success from refusal. A
            // poll timeout (0) or error leaves connected false.
            if (ready == 1) {
                int error = 0;
                socklen_t size = sizeof error;
                connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
            }
            break;
        }
    }
    ::close(fd);
    return connected;
}

}  // namespace

bool checkNetworkConnection(const QString& address, std::chrono::milliseconds timeout) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
        return false;
    }
    const int port = url.port(scheme == "https" ? 443 : 80);
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    const QByteArray service = QByteArray::number(port);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0) {
        return false;
    }
    // The deadline starts after name resolution, so time spent in getaddrinfo is not counted
    // against the timeout.
    const auto deadline = Clock::now() + timeout;
    bool reached = false;
    // Every candidate shares the one deadline, so a slow first address leaves less time for the
    // next.
    for (const addrinfo* candidate = found; candidate && !reached && Clock::now() < deadline;
         candidate = candidate->ai_next) {
        reached = connectWithin(*candidate, deadline);
    }
    ::freeaddrinfo(found);
    return reached;
}
