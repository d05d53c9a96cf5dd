#include "SimulatorProcess.h"

#include "BuildSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray kClient = build_settings::clientHost;
const QByteArray kPortal = build_settings::portalHost;
const QByteArray kFile = "0123456789abcdef";
// A page command as a server writes it: a literal "|", UTF-8 escaped.
const QString kCommand = QStringLiteral("app:loadgame?s1-%E5%BC%A0|http://127.0.0.1:18401/game.htm");
const QByteArray kDisposition = "attachment; filename=\"a.txt\"";

struct Reply {
    int status = -1;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

Reply parse(const QByteArray& raw) {
    Reply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0) {
        return reply;
    }
    QList<QByteArray> lines = raw.left(end).split('\n');
    reply.status = lines.takeFirst().split(' ').value(1).toInt();
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        reply.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    reply.body = raw.mid(end + 4);
    return reply;
}

QByteArray dechunk(QByteArray framed) {
    QByteArray data;
    for (;;) {
        const qsizetype lineEnd = framed.indexOf("\r\n");
        bool ok = false;
        const qsizetype size = framed.left(lineEnd).toLongLong(&ok, 16);
        if (lineEnd < 0 || !ok || size == 0) {
            return data;
        }
        data += framed.mid(lineEnd + 2, size);
        framed = framed.mid(lineEnd + 2 + size + 2);
    }
}

Reply request(const QByteArray& host, const QByteArray& method, const QByteArray& target,
              const QByteArray& extraHeaders = {}) {
    return parse(exchangeRaw(host, method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" +
                                       extraHeaders + "Connection: close\r\n\r\n"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString content = m_root.filePath("content");
        writeFile(content + "/client/docs/a.txt", kFile);
        writeFile(content + "/client/docs/index.html", "<p>index</p>");
        writeFile(content + "/portal/p.json", "{}");
        writeFile(m_root.filePath("outside.txt"), "secret");
        ASSERT_TRUE(QFile::link(m_root.filePath("outside.txt"), content + "/client/link.txt"));
        ASSERT_TRUE(m_simulator.start(content));
    }

    QTemporaryDir m_root;
    SimulatorProcess m_simulator;
};

struct FileCase {
    QByteArray host;
    QByteArray method;
    QByteArray target;
    int status;
    QByteArray contentType;
    QByteArray contentLength;
    QByteArray body;
};

TEST_F(SimulatorTest, ServesFilesOnlyFromTheRoleFolderAndLogsEachRequestAsSent) {
    const FileCase cases[] = {
        {kClient, "GET", "/docs/a.txt?tag=vek&count=1", 200, "text/plain", "16", kFile},
        {kClient, "HEAD", "/docs/a.txt", 200, "text/plain", "16", ""},
        {kClient, "GET", "/docs/", 200, "text/html", "12", "<p>index</p>"},
        {kPortal, "GET", "/p.json?x=%41", 200, "application/json", "2", "{}"},
        {kPortal, "GET", "/docs/a.txt", 404, "", "", ""},
        {kClient, "GET", "/missing.htm", 404, "", "", ""},
        {kClient, "GET", "/../outside.txt", 404, "", "", ""},
        {kClient, "GET", "/docs/%2e%2e/%2e%2e/outside.txt", 404, "", "", ""},
        {kClient, "GET", "/link.txt", 404, "", "", ""},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE((c.method + " " + c.host + c.target).toStdString());
        const Reply reply = request(c.host, c.method, c.target, "X-Probe: vek\r\n");
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(reply.headers.value("content-type"), c.contentType);
            EXPECT_EQ(reply.headers.value("content-length"), c.contentLength);
            EXPECT_EQ(reply.body, c.body);
        }
        const QList<SimulatorRequest> logged = m_simulator.requests();
        ASSERT_FALSE(logged.isEmpty());
        const SimulatorRequest& last = logged.last();
        EXPECT_EQ(last.role.toStdString(), c.host == kClient ? "client" : "portal");
        EXPECT_EQ(last.method.toStdString(), c.method.toStdString());
        EXPECT_EQ(last.host.toStdString(), c.host.toStdString());
        EXPECT_EQ(last.path.toStdString(), c.target.toStdString());
        EXPECT_EQ(last.headers.value("X-Probe").toStdString(), "vek");
        EXPECT_EQ(last.status, c.status);
    }
    EXPECT_EQ(m_simulator.requests().size(), qsizetype(std::size(cases)));
}

struct ModeCase {
    QString ruleRole;
    QString mode;
    QString ruleBody;
    int delayMs;
    int status;
    QByteArray contentLength;  // empty: none sent
    bool chunked;
    QByteArray body;
    QByteArray header = {};  // one more header the mode adds, lower case, and its value
    QByteArray headerValue = {};
};

TEST_F(SimulatorTest, EachModeShowsOnTheWire) {
    constexpr int kDelayMs = 60;
    const ModeCase cases[] = {
        {"client", "500", "boom", 0, 500, "4", false, "boom"},
        {"", "404", {}, 0, 404, "10", false, "not found\n"},
        {"client", "body", "{\"x\":1}", 0, 200, "7", false, "{\"x\":1}"},
        {"client", "chunked", {}, 0, 200, "", true, kFile},
        {"client", "short", {}, 0, 200, "16", false, kFile.left(8)},
        {"client", "slow", {}, kDelayMs, 200, "16", false, kFile},
        {"portal", "500", {}, 0, 200, "16", false, kFile},
        {"client", "redirect", kCommand, 0, 302, "0", false, "", "location", kCommand.toUtf8()},
        {"", "attachment", {}, 0, 200, "16", false, kFile, "content-disposition", kDisposition},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(("rule " + c.mode + " for role '" + c.ruleRole + "'").toStdString());
        m_simulator.setBehaviour(c.ruleRole, "/docs/a.txt", c.mode, c.ruleBody, c.delayMs);
        QElapsedTimer clock;
        clock.start();
        const Reply reply = request(kClient, "GET", "/docs/a.txt");
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.headers.value("content-length"), c.contentLength);
        EXPECT_EQ(reply.headers.value("transfer-encoding") == "chunked", c.chunked);
        EXPECT_EQ(c.chunked ? dechunk(reply.body) : reply.body, c.body);
        if (!c.header.isEmpty()) {
            EXPECT_EQ(reply.headers.value(c.header), c.headerValue);
        }
        // Eight pieces, each after a delay: anything under seven delays was not paced.
        EXPECT_GE(clock.elapsed(), 7 * c.delayMs);
        m_simulator.reset();
    }
}

TEST_F(SimulatorTest, NormalClearsOneRuleAndResetClearsAll) {
    m_simulator.setBehaviour("client", "/docs/a.txt", "500");
    m_simulator.setBehaviour("", "/docs/", "404");
    m_simulator.setBehaviour("client", "/docs/a.txt", "normal");
    EXPECT_EQ(request(kClient, "GET", "/docs/a.txt").status, 200);
    EXPECT_EQ(request(kClient, "GET", "/docs/").status, 404);
    m_simulator.reset();
    EXPECT_EQ(request(kClient, "GET", "/docs/").status, 200);
}

TEST_F(SimulatorTest, RefusesMalformedRulesAndKeepsRunningUnlogged) {
    const QByteArray rules[] = {
        "{",
        "[]",
        R"({"path":"/x","mode":"sometimes"})",
        R"({"mode":"500"})",
        R"({"path":"/x","mode":"500","role":"shop"})",
        R"({"path":"/x","mode":"slow","delayMs":-1})",
        R"({"path":"/x","mode":"500","delay":5})",
        R"({"path":"/x","mode":"body"})",
        R"({"path":"/x","mode":"redirect"})",
        R"({"path":"/x","mode":"redirect","body":"/y\r\nSet-Cookie: a=1"})",
    };
    for (const QByteArray& rule : rules) {
        EXPECT_EQ(m_simulator.control("/__sim/behaviour", rule), 400) << rule.toStdString();
    }
    EXPECT_EQ(request(kPortal, "GET", "/__sim/health").body, "ok\n");
    EXPECT_TRUE(m_simulator.requests().isEmpty());
}

TEST(SimulatorOptions, RefusesAddressesItMustNotListenOn) {
    const QStringList cases[] = {
        {"--portal", "10.0.0.1:18401"},
        {"--client", "0.0.0.0:18401"},
        {"--external-login", "localhost:18401"},
        {"--community", build_settings::clientHost},
        {"--https-port", "0"},
        {"--https-port", QString(build_settings::clientHost).section(':', 1)},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess simulator;
        simulator.start(SimulatorProcess::program(), arguments);
        ASSERT_TRUE(simulator.waitForFinished(10000));
        EXPECT_EQ(simulator.exitCode(), 2);
        EXPECT_EQ(simulator.readAllStandardError().count('\n'), 1);
        EXPECT_TRUE(simulator.readAllStandardOutput().isEmpty());
    }
}

}  // namespace
