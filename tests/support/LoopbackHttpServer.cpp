/*
 * A one-connection-at-a-time HTTP server on a loopback address, run on its own thread, for tests
 * that need a server to answer slowly, partly or wrongly on purpose. The test thread changes the
 * answer and its timing through setters under the State mutex; serve copies those settings once
 * per connection and records each request head and the bytes each connection got. Every blocking
 * wait also polls a pipe the destructor writes to, which is how the thread learns to stop and why
 * the destructor can join it.
 */
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The request head is read until its blank line or this many bytes, whichever comes first;
// whatever follows is never read.
constexpr qsizetype kMaxHead = 64 * 1024;

// poll() that retries on signals and treats a negative timeout as "forever".
int pollFor(pollfd* fds, nfds_t count, int timeoutMs) {
    for (;;) {
        const int ready = ::poll(fds, count, timeoutMs);
        // Returns on readiness, a timeout (0) or any error but EINTR; a retry after EINTR starts
        // again with the full timeout.
        if (ready >= 0 || errno != EINTR) {
            return ready;
        }
    }
}

QByteArray reasonOf(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            // Any other status still gets a reason phrase, keeping the status line well formed.
            return "Status";
    }
}

}  // namespace

struct LoopbackHttpServer::State {
    QByteArray address;
    quint16 port = 0;
    // Descriptors start at -1, meaning not opened, so the destructor closes only those it got.
    int listener = -1;
    // The pipe's read end, polled alongside every wait; any byte on it stops the server.
    int stopRead = -1;
    int stopWrite = -1;
    std::thread thread;

    mutable std::mutex mutex;
    // The default answer: 200 with an empty body and Content-Length 0.
    QByteArray answer = LoopbackHttpServer::answer(200, {});
    // When set and returning non-empty bytes, its result replaces `answer` for that request.
    std::function<QByteArray(const QByteArray&)> responder;
    std::chrono::milliseconds delay{0};
    bool holdOpen = false;
    // With dripInterval above 0, the first dripAfter bytes go at once and each later byte after
    // one interval.
    std::chrono::milliseconds dripInterval{0};
    qsizetype dripAfter = 0;
    // A count of 'x' bytes sent after the answer.
    quint64 filler = 0;
    // One entry per served connection, in order, counting answer and filler bytes that send
    // accepted.
    QList<quint64> sentPerConnection;
    QList<QByteArray> requests;

    // Waits until `fd` is ready for `events`, `timeoutMs` passes (0 returned) or the server
    // stops (-1 returned).
    int waitFor(int fd, short events, int timeoutMs) const {
        // The stop pipe comes first so a stop is seen even when `fd` is ready too; a negative fd
        // waits on the pipe alone, which serve uses as a sleep a stop can cut short.
        pollfd fds[2] = {{stopRead, POLLIN, 0}, {fd, events, 0}};
        const int ready = pollFor(fds, fd < 0 ? 1 : 2, timeoutMs);
        // A poll error is treated as a stop.
        if (ready < 0 || fds[0].revents != 0) {
            return -1;
        }
        return ready;
    }

    void run() {
        for (;;) {
            if (waitFor(listener, POLLIN, -1) < 0) {
                return;
            }
            // Non-blocking, so recv and send return EAGAIN instead of blocking and every wait goes
            // through waitFor, where a stop can end it.
            const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection < 0) {
                // A failed accept just waits for the next connection.
                continue;
            }
            // Connections are served one at a time on this thread; others wait in the listen
            // backlog of 16.
            const bool keepGoing = serve(connection);
            ::close(connection);
            if (!keepGoing) {
                return;
            }
        }
    }

    enum class Sent { All, ClientGone, Stopped };

    // Writes `size` bytes, counting what went out into `sent`.
    Sent sendAll(int connection, const char* data, qsizetype size, quint64& sent) const {
        qsizetype written = 0;
        while (written < size) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
            // would end the test process.
            const ssize_t count = ::send(connection, data + written, size - written, MSG_NOSIGNAL);
            if (count > 0) {
                written += count;
                sent += static_cast<quint64>(count);
            } else if (errno == EAGAIN || errno == EINTR) {
                if (waitFor(connection, POLLOUT, -1) < 0) {
                    return Sent::Stopped;
                }
            } else {
                return Sent::ClientGone;
            }
        }
        return Sent::All;
    }

    // False once the server stops.
    bool serve(int connection) {
        QByteArray head;
        char chunk[4096];
        // Stops at the end of the head or at kMaxHead; a body the client sends is left unread.
        while (!head.contains("\r\n\r\n") && head.size() < kMaxHead) {
            if (waitFor(connection, POLLIN, -1) < 0) {
                return false;
            }
            const ssize_t received = ::recv(connection, chunk, sizeof chunk, 0);
            // End of stream or a real error ends reading with whatever head came, possibly none;
            // EAGAIN waits again.
            if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR)) {
                break;
            }
            if (received > 0) {
                head.append(chunk, received);
            }
        }
        QByteArray bytes;
        std::chrono::milliseconds wait;
        bool hold = false;
        std::chrono::milliseconds interval;
        qsizetype dripFrom = 0;
        quint64 fill = 0;
        {
            std::lock_guard lock(mutex);
            // A connection that sent nothing is still answered but not logged.
            if (!head.isEmpty()) {
                requests.append(head);
            }
            // The responder runs under the mutex, so it must not call the server's setters or
            // getters, which take the same non-recursive lock.
            bytes = responder ? responder(head) : QByteArray();
            if (bytes.isEmpty()) {
                bytes = answer;
            }
            wait = delay;
            hold = holdOpen;
            interval = dripInterval;
            // Clamped into 0..size: dripAfter 10 on a 4-byte answer sends all 4 at once and drips
            // nothing, and a negative value drips from the first byte.
            dripFrom = std::clamp<qsizetype>(dripAfter, 0, bytes.size());
            fill = filler;
        }
        // A stop during the delay ends the server instead of answering.
        if (wait.count() > 0 && waitFor(-1, 0, static_cast<int>(wait.count())) < 0) {
            return false;
        }
        quint64 sent = 0;
        Sent result = Sent::All;
        // Example: interval 100 ms and dripFrom 5 on a 20-byte answer send 5 bytes, then 15 single
        // bytes 100 ms apart, about 1.5 s in all.
        if (interval.count() > 0 && dripFrom < bytes.size()) {
            result = sendAll(connection, bytes.constData(), dripFrom, sent);
            for (qsizetype at = dripFrom; result == Sent::All && at < bytes.size(); ++at) {
                if (waitFor(-1, 0, static_cast<int>(interval.count())) < 0) {
                    result = Sent::Stopped;
                } else {
                    result = sendAll(connection, bytes.constData() + at, 1, sent);
                }
            }
        } else {
            result = sendAll(connection, bytes.constData(), bytes.size(), sent);
        }
        // Filler goes out in pieces of at most 64 KiB: 150000 bytes go as 65536, 65536 and 18928.
        const QByteArray piece(64 * 1024, 'x');
        while (result == Sent::All && fill > 0) {
            const qsizetype size = static_cast<qsizetype>(std::min<quint64>(fill, piece.size()));
            result = sendAll(connection, piece.constData(), size, sent);
            fill -= static_cast<quint64>(size);
        }
        {
            std::lock_guard lock(mutex);
            // Recorded even when the client left part way, so a test sees how much got out.
            sentPerConnection.append(sent);
        }
        if (result != Sent::All) {
            // A client that left ends only this connection; a stop ends the accept loop.
            return result == Sent::ClientGone;
        }
        if (hold) {
            // Silent until the client gives up, so a later connection can still be served.
            for (;;) {
                // While one connection is held, no other connection is accepted.
                if (waitFor(connection, POLLIN, -1) < 0) {
                    return false;
                }
                const ssize_t received = ::recv(connection, chunk, sizeof chunk, 0);
                if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR)) {
                    break;
                }
            }
        }
        return true;
    }
};

LoopbackHttpServer::LoopbackHttpServer(const QByteArray& address) : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.address = address;
    int stop[2];
    // The stop pipe comes before the socket; if it fails nothing else is set up and the destructor
    // has no thread to join.
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the loopback server";
        return;
    }
    s.stopRead = stop[0];
    s.stopWrite = stop[1];

    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free port, read back by getsockname below.
    bound.sin_port = 0;
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    socklen_t size = sizeof bound;
    if (s.listener < 0 || ::inet_pton(AF_INET, address.constData(), &bound.sin_addr) != 1 ||
        ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(s.listener, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
        ::listen(s.listener, 16) != 0 ||
        ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        ADD_FAILURE() << "cannot listen on " << address.constData() << ": " << std::strerror(errno);
        return;
    }
    s.port = ntohs(bound.sin_port);
    // The thread holds a reference into State, which m_state keeps alive until the destructor has
    // joined it.
    s.thread = std::thread([&s] { s.run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    State& s = *m_state;
    if (s.stopWrite >= 0) {
        const char stop = 1;
        // The pipe is never drained, so this one byte stays readable and wakes every later waitFor
        // in the thread; the write's result is ignored.
        [[maybe_unused]] const ssize_t written = ::write(s.stopWrite, &stop, 1);
    }
    // Joined before the descriptors are closed, so the thread never polls a closed or reused
    // descriptor.
    if (s.thread.joinable()) {
        s.thread.join();
    }
    for (const int fd : {s.listener, s.stopRead, s.stopWrite}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

QByteArray LoopbackHttpServer::address() const {
    return m_state->address;
}

quint16 LoopbackHttpServer::port() const {
    return m_state->port;
}

QByteArray LoopbackHttpServer::url(const QByteArray& object) const {
    return "http://" + m_state->address + ':' + QByteArray::number(m_state->port) + '/' + object;
}

void LoopbackHttpServer::setAnswer(const QByteArray& bytes) {
    std::lock_guard lock(m_state->mutex);
    m_state->answer = bytes;
}

void LoopbackHttpServer::setResponder(std::function<QByteArray(const QByteArray& head)> responder) {
    std::lock_guard lock(m_state->mutex);
    m_state->responder = std::move(responder);
}

void LoopbackHttpServer::setAnswerDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(m_state->mutex);
    m_state->delay = delay;
}

void LoopbackHttpServer::setHoldOpen(bool hold) {
    std::lock_guard lock(m_state->mutex);
    m_state->holdOpen = hold;
}

void LoopbackHttpServer::setDrip(std::chrono::milliseconds interval, qsizetype afterBytes) {
    std::lock_guard lock(m_state->mutex);
    // The byte count runs from the start of the whole answer, status line and headers included; an
    // interval of 0 turns dripping off.
    m_state->dripInterval = interval;
    m_state->dripAfter = afterBytes;
}

void LoopbackHttpServer::setFiller(quint64 bytes) {
    std::lock_guard lock(m_state->mutex);
    m_state->filler = bytes;
}

QList<quint64> LoopbackHttpServer::bytesSent() const {
    // Copied under the lock, so the caller's list is apart from the one the server thread appends
    // to.
    std::lock_guard lock(m_state->mutex);
    return m_state->sentPerConnection;
}

QList<QByteArray> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

QByteArray LoopbackHttpServer::answer(int status, const QByteArray& body, bool withLength,
                                      const QList<QByteArray>& extraHeaders) {
    // answer(404, "no") gives "HTTP/1.1 404 Not Found", "Content-Length: 2", "Connection: close",
    // a blank line and "no", each line ending in CRLF.
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    if (withLength) {
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    for (const QByteArray& line : extraHeaders) {
        bytes += line + "\r\n";
    }
    // Connection: close always comes last, matching the server closing each connection after one
    // answer.
    bytes += "Connection: close\r\n\r\n";
    bytes += body;
    return bytes;
}
