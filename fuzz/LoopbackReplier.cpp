/*
 * Runs an HTTP answering server for fuzz harnesses on a kernel-chosen loopback port. The
 * constructor binds and starts one server thread; answerNext hands it a reply through a
 * mutex-guarded slot and condition variable, and the thread accepts one connection, reads the
 * request head, sends the reply and clears m_serving. finish blocks until that is done, and
 * answerNext calls it first, so replies never overlap.
 */
#include "LoopbackReplier.h"

#include "FuzzCheck.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace {

constexpr int kWaitMs = 1000;

// True once `socket` has something to read within the wait.
bool readable(int socket) {
    pollfd wanted{socket, POLLIN, 0};
    return poll(&wanted, 1, kWaitMs) == 1;
}

}  // namespace

LoopbackReplier::LoopbackReplier() {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left 0, so the kernel picks a free one; getsockname then reads which one it
    // gave.
    socklen_t length = sizeof address;
    FuzzCheck(m_listener >= 0 &&
                  bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  listen(m_listener, 4) == 0 &&
                  getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0,
              "the harness could not listen on loopback");
    m_port = ntohs(address.sin_port);
    // Started last, once the listener is bound and listening, since serve accepts on it.
    m_server = std::thread([this] { run(); });
}

LoopbackReplier::~LoopbackReplier() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock so the server thread cannot miss the wakeup between its check and its
        // wait.
        m_quit = true;
    }
    m_changed.notify_all();
    m_server.join();
    close(m_listener);
}

void LoopbackReplier::answerNext(const QByteArray& reply) {
    finish();
    {
        const std::lock_guard lock(m_mutex);
        m_next = reply;
        // Marked serving before the thread picks the reply up, so a finish() right after cannot
        // return early.
        m_serving = true;
    }
    m_changed.notify_all();
}

void LoopbackReplier::finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_serving; });
}

void LoopbackReplier::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || m_next.has_value(); });
        if (m_quit) {
            return;
        }
        // Emptied here so the wait predicate does not hand out the same reply again.
        const QByteArray reply = *std::exchange(m_next, std::nullopt);
        lock.unlock();
        serve(reply);
        lock.lock();
        m_serving = false;
        m_changed.notify_all();
    }
}

void LoopbackReplier::serve(const QByteArray& reply) {
    // With no connection within a second the reply is dropped and the turn still ends, so finish
    // never hangs.
    if (!readable(m_listener)) {
        return;
    }
    const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        return;
    }
    // The whole request head is read first: closing on unread bytes would reset the
    // connection and lose the reply.
    QByteArray request;
    char buffer[1024];
    while (!request.contains("\r\n\r\n") && readable(connection)) {
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, got);
    }
    qsizetype sent = 0;
    while (sent < reply.size()) {
        const ssize_t put = send(connection, reply.constData() + sent,
                                 static_cast<size_t>(reply.size() - sent), MSG_NOSIGNAL);
        if (put <= 0) {
            break;
        }
        sent += put;
    }
    close(connection);
}
