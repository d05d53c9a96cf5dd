#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>
#include <memory>

// An HTTP server on a loopback address and a port of the system's choosing, for tests that
// must see the exact bytes a client sends, or send it exactly the bytes they choose, including
// answers no real server would give. Each connection gets its request head read (up to the
// blank line), then the answer, then is closed; connections are served one at a time on a
// thread of the server's own. Stops on destruction, also while a connection is held open.
class LoopbackHttpServer {
public:
    // `address` is any 127.x.y.z address (all of them reach this machine).
    explicit LoopbackHttpServer(const QByteArray& address = "127.0.0.1");
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    QByteArray address() const;
    quint16 port() const;
    // "http://<address>:<port>/" followed by `object`.
    QByteArray url(const QByteArray& object = {}) const;

    // The bytes every connection is answered with, status line and all. Default: an empty 200.
    void setAnswer(const QByteArray& bytes);
    // Answers each connection with what `responder` makes of its request head (the answer
    // set above when it gives nothing), for a client that asks several things in turn.
    void setResponder(std::function<QByteArray(const QByteArray& head)> responder);
    // Waits this long after the request head before answering.
    void setAnswerDelay(std::chrono::milliseconds delay);
    // After the answer, keeps the connection open and silent until the server stops, so a
    // body announced longer than sent never ends.
    void setHoldOpen(bool hold);
    // Sends the answer's first `afterBytes` at once and the rest one byte per `interval`: the
    // connection is never silent for long, yet the answer takes as long as the server likes.
    void setDrip(std::chrono::milliseconds interval, qsizetype afterBytes = 0);
    // After the answer, sends this many more bytes ("x"), made as they go out, for bodies too
    // large to hold in memory; stops early when the client goes away.
    void setFiller(quint64 bytes);
    // What each finished connection was sent, the answer's bytes and the filler's, oldest first.
    QList<quint64> bytesSent() const;

    // The request heads received so far, byte for byte, oldest first.
    QList<QByteArray> requests() const;

    // A whole answer: status line, Content-Length (unless `withLength` is false), the extra
    // header lines, a blank line, the body.
    static QByteArray answer(int status, const QByteArray& body, bool withLength = true,
                             const QList<QByteArray>& extraHeaders = {});

private:
    struct State;
    std::unique_ptr<State> m_state;
};
