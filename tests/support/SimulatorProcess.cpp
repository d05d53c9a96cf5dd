/*
 * Drives the publisher-sim child process for tests and talks to it over raw TCP. start() launches
 * it with a request log and an authority file in this object's temporary folder and waits for its
 * ready line. setBehaviour(), setCutAt() and reset() POST JSON through control(), which goes
 * through exchangeRaw(). requests() reads back the log the child was told to write, and stop()
 * ends the child. exchangeRawUntil() opens a plain IPv4 socket, sends the request whole and
 * collects the reply until close, reset, the deadline or a byte limit; trustInHome() imports the
 * authority into a temporary HOME's NSS database with certutil.
 */
#include "SimulatorProcess.h"

#include "BuildSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <limits>

namespace {

// Each wait below is capped at ten seconds: the ready line, the exit after SIGTERM, and each
// certutil run.
constexpr int kReadyTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 10000;
constexpr int kCertutilTimeoutMs = 10000;

// Loops because send() may accept only part of the buffer; MSG_NOSIGNAL turns a closed peer into a
// failed send instead of SIGPIPE, and any zero or negative return gives false.
bool sendAll(int socket, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += n;
    }
    return true;
}

// The home folder from the password database rather than from HOME, so trustInHome() can tell the
// real one from a temporary one; canonical so symlinked paths compare equal; empty when the user
// has no entry.
QString userHome() {
    const passwd* user = ::getpwuid(::getuid());
    return user ? QDir(QString::fromLocal8Bit(user->pw_dir)).canonicalPath() : QString();
}

// Empty when certutil ran and succeeded, otherwise what went wrong.
QString runCertutil(const QStringList& arguments) {
    QProcess certutil;
    // Merged channels so a failure message carries certutil's error output as well.
    certutil.setProcessChannelMode(QProcess::MergedChannels);
    certutil.start("certutil", arguments);
    // A program that never started also lands here, since waitForFinished returns false for a
    // process that is not running.
    if (!certutil.waitForFinished(kCertutilTimeoutMs)) {
        return "certutil did not run (libnss3-tools, see scripts/deps.sh): " + certutil.errorString();
    }
    if (certutil.exitStatus() != QProcess::NormalExit || certutil.exitCode() != 0) {
        return "certutil " + arguments.join(' ') + ": " +
               QString::fromLocal8Bit(certutil.readAll()).trimmed();
    }
    return {};
}

}  // namespace

RawExchange exchangeRawUntil(const QByteArray& hostPort, const QByteArray& request, int timeoutMs,
                             qsizetype maxBytes) {
    const qsizetype colon = hostPort.lastIndexOf(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(hostPort.mid(colon + 1).toUShort());
    RawExchange exchange;
    // Without a colon or with an unparsable address, the exchange comes back empty with neither
    // flag set.
    if (colon < 0 || inet_pton(AF_INET, hostPort.left(colon).constData(), &address.sin_addr) != 1) {
        return exchange;
    }
    // SOCK_CLOEXEC keeps the socket out of child processes started meanwhile.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        sendAll(socket, request)) {
        // One deadline for the whole read, so many small pieces cannot stretch it; poll gets the
        // remaining time each round and returns 0 once it is up, ending the loop.
        const QDeadlineTimer deadline(timeoutMs);
        pollfd readable{socket, POLLIN, 0};
        // The limit is checked only between reads, so up to one 64 KiB buffer more than maxBytes
        // can come back.
        while (exchange.bytes.size() < maxBytes &&
               ::poll(&readable, 1, static_cast<int>(deadline.remainingTime())) > 0) {
            char buffer[64 * 1024];
            const ssize_t n = ::recv(socket, buffer, sizeof(buffer), 0);
            // Zero is an orderly close by the peer; a negative return counts as reset only for
            // ECONNRESET, otherwise both flags stay false.
            if (n <= 0) {
                exchange.closed = n == 0;
                exchange.reset = n < 0 && errno == ECONNRESET;
                break;
            }
            exchange.bytes.append(buffer, n);
        }
    }
    if (socket >= 0) {
        ::close(socket);
    }
    return exchange;
}

// No byte limit: reads until the peer closes or the time is up.
QByteArray exchangeRaw(const QByteArray& hostPort, const QByteArray& request, int timeoutMs) {
    return exchangeRawUntil(hostPort, request, timeoutMs, std::numeric_limits<qsizetype>::max()).bytes;
}

SimulatorProcess::~SimulatorProcess() {
    stop();
}

// The path is fixed at build time.
QString SimulatorProcess::program() {
    return QStringLiteral(VEK_SIMULATOR_PROGRAM);
}

::testing::AssertionResult SimulatorProcess::start(const QString& contentDir,
                                                   const QStringList& extraArguments) {
    // The log and the authority certificate live in this object's temporary folder, which is where
    // requests() and trustInHome() look for them.
    QStringList arguments{"--log", m_dir.filePath("requests.log"), "--certificate-out", authorityFile()};
    if (!contentDir.isEmpty()) {
        arguments << "--content" << contentDir;
    }
    m_process.setProgram(program());
    m_process.setArguments(arguments + extraArguments);
    // A crashed test must not leave the simulator holding the fixed ports.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();

    const QDeadlineTimer deadline(kReadyTimeoutMs);
    QByteArray output;
    // Output is accumulated because the ready line can arrive split over several reads.
    while (!output.contains("ready\n")) {
        // Fails when the deadline passes or no output comes before it, which includes the child
        // exiting early; the child is then killed and reaped so its exit code and error output can
        // be reported.
        if (deadline.hasExpired() ||
            !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            m_process.kill();
            m_process.waitForFinished();
            return ::testing::AssertionFailure()
                   << program().toStdString() << " did not report ready within " << kReadyTimeoutMs
                   << " ms (exit code " << m_process.exitCode()
                   << "): " << m_process.readAllStandardError().trimmed().toStdString();
        }
        output += m_process.readAllStandardOutput();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SimulatorProcess::trustInHome() const {
    // Canonical so a HOME reached through a symlink still compares equal to the real home; empty
    // when HOME is unset or does not exist.
    const QString home = QDir(qEnvironmentVariable("HOME")).canonicalPath();
    if (home.isEmpty() || home == userHome()) {
        return ::testing::AssertionFailure()
               << "HOME is not a temporary folder; its NSS database stays untouched";
    }
    const QString database = home + "/.pki/nssdb";
    QDir().mkpath(database);
    QString failure;
    // The database is created, with an empty password, only when it does not exist yet; a second
    // call on the same HOME only imports again.
    if (!QFile::exists(database + "/cert9.db")) {
        failure = runCertutil({"-d", "sql:" + database, "-N", "--empty-password"});
    }
    // Chromium takes a certificate from this database only as an authority.
    if (failure.isEmpty()) {
        // Trust flags "C,," mark the certificate as an authority for TLS servers only, with no
        // trust for mail or code signing.
        failure = runCertutil({"-d", "sql:" + database, "-A", "-t", "C,,", "-n", "Vantor publisher simulator",
                               "-i", authorityFile()});
    }
    if (!failure.isEmpty()) {
        return ::testing::AssertionFailure() << failure.toStdString();
    }
    return ::testing::AssertionSuccess();
}

void SimulatorProcess::setBehaviour(const QString& role, const QString& path, const QString& mode,
                                    const QString& body, int delayMs) {
    // Path and mode are always sent; the optional fields are added only when given, so the
    // simulator keeps its own defaults for the rest.
    QJsonObject rule{{"path", path}, {"mode", mode}};
    if (!role.isEmpty()) {
        rule["role"] = role;
    }
    // isNull, not isEmpty: an empty but non-null string is still sent as an empty body.
    if (!body.isNull()) {
        rule["body"] = body;
    }
    if (delayMs > 0) {
        rule["delayMs"] = delayMs;
    }
    applyRule(rule);
}

void SimulatorProcess::setCutAt(const QString& role, const QString& path, qint64 atByte) {
    // Same shape as setBehaviour's rule, with the mode fixed to cut and atByte sent as a JSON
    // number.
    QJsonObject rule{{"path", path}, {"mode", "cut"}, {"atByte", atByte}};
    if (!role.isEmpty()) {
        rule["role"] = role;
    }
    applyRule(rule);
}

void SimulatorProcess::applyRule(const QJsonObject& rule) {
    // Compact JSON keeps the rule on one line, and its byte count becomes the Content-Length.
    const QByteArray json = QJsonDocument(rule).toJson(QJsonDocument::Compact);
    const int status = control("/__sim/behaviour", json);
    if (status != 200) {
        ADD_FAILURE() << "publisher-sim answered " << status << " to the rule " << json.toStdString();
    }
}

void SimulatorProcess::reset() {
    const int status = control("/__sim/reset");
    if (status != 200) {
        ADD_FAILURE() << "publisher-sim answered " << status << " to a reset";
    }
}

int SimulatorProcess::control(const QByteArray& path, const QByteArray& json) const {
    // The client host is a host:port from the build settings, used both to connect and as the Host
    // header.
    const QByteArray host = build_settings::clientHost;
    // Connection: close lets the simulator end the connection after answering, so exchangeRaw
    // returns once the reply is complete instead of waiting out its timeout.
    const QByteArray request =
        "POST " + path + " HTTP/1.1\r\nHost: " + host +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(json.size()) +
        "\r\nConnection: close\r\n\r\n" + json;
    const QByteArray response = exchangeRaw(host, request);
    // Takes the code from the status line, e.g. "HTTP/1.1 200 OK" splits into three pieces and
    // gives 200; no reply at all splits into one empty piece and gives -1, and a non-numeric code
    // gives 0.
    const QList<QByteArray> statusLine = response.left(response.indexOf("\r\n")).split(' ');
    return statusLine.size() >= 2 ? statusLine[1].toInt() : -1;
}

QList<SimulatorRequest> SimulatorProcess::requests() const {
    QFile file(m_dir.filePath("requests.log"));
    QList<SimulatorRequest> requests;
    // No log file yet gives an empty list.
    if (!file.open(QIODevice::ReadOnly)) {
        return requests;
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    // The last piece is empty or a line still being written.
    lines.removeLast();
    for (const QByteArray& line : lines) {
        // A line that is not a JSON object yields an empty object, so its fields come out empty
        // and its status 0.
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        SimulatorRequest request{entry["role"].toString(),
                                 entry["method"].toString(),
                                 entry["host"].toString(),
                                 entry["path"].toString(),
                                 {},
                                 entry["status"].toInt()};
        const QJsonObject headers = entry["headers"].toObject();
        // Header values that are not strings become empty strings.
        for (auto header = headers.begin(); header != headers.end(); ++header) {
            request.headers.insert(header.key(), header.value().toString());
        }
        requests.append(request);
    }
    return requests;
}

void SimulatorProcess::stop() {
    // Returns at once when the child is not running, so the destructor's call after an explicit
    // stop() does nothing.
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        // A stuck simulator is still killed and reaped so the caller never blocks, but the test is
        // marked failed.
        ADD_FAILURE() << "publisher-sim did not stop within " << kStopTimeoutMs << " ms of SIGTERM";
        m_process.kill();
        m_process.waitForFinished();
        return;
    }
    // After SIGTERM the simulator is expected to exit normally with code 0; a death by signal or
    // any other code fails the test and shows its error output.
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
        ADD_FAILURE() << "publisher-sim stopped with exit code " << m_process.exitCode() << ": "
                      << m_process.readAllStandardError().trimmed().toStdString();
    }
}
