#pragma once

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// A server on a loopback port that answers the next request made to it with the given bytes,
// as they are, then closes the connection: the HTTP reply a harness feeds to the request code.
class LoopbackReplier {
public:
    LoopbackReplier();
    ~LoopbackReplier();
    LoopbackReplier(const LoopbackReplier&) = delete;
    LoopbackReplier& operator=(const LoopbackReplier&) = delete;

    quint16 port() const { return m_port; }
    // Answers one connection on the server's thread; finish() waits for it. A request that
    // does not come within a second is not waited for.
    void answerNext(const QByteArray& reply);
    void finish();

private:
    // One thread for every reply: a thread per reply would cost more than the request itself.
    void run();
    void serve(const QByteArray& reply);

    int m_listener = -1;
    quint16 m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QByteArray> m_next;
    bool m_serving = false;
    bool m_quit = false;
    std::thread m_server;
};
