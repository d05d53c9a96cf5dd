#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QJsonObject;

// One line of the simulator's request log.
struct SimulatorRequest {
    QString role;
    QString method;
    QString host;
    QString path;  // with the query exactly as sent
    QMap<QString, QString> headers;
    int status = 0;
};

// Sends raw bytes to HOST:PORT and returns everything that comes back until the peer closes
// or the time is up, so tests can see the wire itself: framing, lengths, cut-offs.
QByteArray exchangeRaw(const QByteArray& hostPort, const QByteArray& request, int timeoutMs = 10000);

// What came back, up to `maxBytes` (a little more: it is read in pieces), and how the
// connection ended: closed by the peer, reset, or neither (still open at the time or the limit).
struct RawExchange {
    QByteArray bytes;
    bool closed = false;
    bool reset = false;
};
RawExchange exchangeRawUntil(const QByteArray& hostPort, const QByteArray& request, int timeoutMs,
                             qsizetype maxBytes);

// publisher-sim as a child process on the build's default addresses, logging to a temporary
// file. Stops it on destruction.
class SimulatorProcess {
public:
    SimulatorProcess() = default;
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    static QString program();

    // An empty folder serves the bundled content. Waits up to 10 s for the ready line; use
    // as ASSERT_TRUE(simulator.start()).
    ::testing::AssertionResult start(const QString& contentDir = {}, const QStringList& extraArguments = {});
    // Makes browsers started from now on under $HOME trust this run's HTTPS answers, by importing
    // its authority into $HOME/.pki/nssdb. Only for a temporary HOME (TempHome): it refuses the
    // user's own. Call after start(); use as ASSERT_TRUE(simulator.trustInHome()).
    ::testing::AssertionResult trustInHome() const;
    // A null body leaves the rule without one; a delay of 0 keeps the simulator's default.
    // An empty role applies to every role. A refused rule fails the running test.
    void setBehaviour(const QString& role, const QString& path, const QString& mode, const QString& body = {},
                      int delayMs = 0);
    // The rule {"mode": "cut", "atByte": atByte}: the file's bytes stop at that offset of the file
    // and the connection drops, unless a range starts at or past it.
    void setCutAt(const QString& role, const QString& path, qint64 atByte);
    void reset();
    // POSTs to a control path on the client host; the HTTP status, or -1 when unreachable.
    int control(const QByteArray& path, const QByteArray& json = {}) const;
    QList<SimulatorRequest> requests() const;
    // SIGTERM, then waits; a simulator that does not exit cleanly fails the running test.
    void stop();

private:
    QString authorityFile() const { return m_dir.filePath("authority.pem"); }
    // A refused rule fails the running test.
    void applyRule(const QJsonObject& rule);

    QTemporaryDir m_dir;
    QProcess m_process;
};
