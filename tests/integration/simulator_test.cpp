/*
 * Integration tests that run the simulator as a separate process, send it hand-built HTTP
 * requests, and check the status, headers and body on the wire along with the request log the
 * simulator keeps. Most tests use a fixture that writes a small content tree into a temporary
 * folder and starts the simulator on it. Each case then sets a behaviour rule through
 * SimulatorProcess, makes one request, checks the answer, and resets the rules so that no case
 * leaks into the next. Small helpers split a raw answer into status, lower-cased headers and body,
 * undo chunked framing, and add Connection: close so that each exchange is one request and one
 * answer. Other tests start the simulator on its built-in content to check TLS trust through a
 * browser agent, the publisher's pages and refused command-line options.
 */
#include "SimulatorProcess.h"

#include "BuildSettings.h"
#include "TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each host carries its port after a colon, since the options test reads the client's port from
// it. request sends the host unchanged as the Host header.
const QByteArray kClient = build_settings::clientHost;
const QByteArray kPortal = build_settings::portalHost;
const QByteArray kCommunity = build_settings::communityHost;
const QByteArray kExternalLogin = build_settings::externalLoginHost;
// An upper bound on how long loginPageOutcome waits for the agent's outcome line. The bound is
// shared across every read through one QDeadlineTimer.
constexpr int kBrowserTimeoutMs = 30000;
// Sixteen bytes, so a whole answer has Content-Length 16 and ranges read like "bytes 4-15/16".
// Each byte differs from its neighbours, so a wrong offset shows up in the body.
const QByteArray kFile = "0123456789abcdef";
// A page command as a server writes it: a literal "|", UTF-8 escaped.
const QString kCommand = QStringLiteral("app:loadgame?s1-%E5%BC%A0|http://127.0.0.1:18401/game.htm");
// The Content-Disposition value expected under the "attachment" mode. It names the same file the
// requests ask for.
const QByteArray kDisposition = "attachment; filename=\"a.txt\"";

// A status of -1 means the raw bytes had no blank line closing the head, so nothing was parsed.
struct Reply {
    int status = -1;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// Splits the answer at the first CRLFCRLF. The status is the second space-separated word of the
// first line, so "HTTP/1.1 206 Partial Content" gives 206. Headers are keyed by their lower-cased
// name, and a repeated name keeps its last value because insert replaces it. The body is left
// exactly as sent, including any chunk framing.
Reply parse(const QByteArray& raw) {
    Reply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0) {
        return reply;
    }
    // Splitting on '\n' leaves a trailing '\r' on each line, which the trimmed() calls below
    // remove.
    QList<QByteArray> lines = raw.left(end).split('\n');
    // A first line with no space gives an empty second word, which converts to status 0.
    reply.status = lines.takeFirst().split(' ').value(1).toInt();
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        reply.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // Skips the four separator bytes. Whatever follows is the body, even past a Content-Length.
    reply.body = raw.mid(end + 4);
    return reply;
}

// Each chunk is a hex size line, CRLF, the data and a trailing CRLF. The loop appends the data and
// drops all of it. For example, with "4\r\nabcd\r\n0\r\n\r\n", lineEnd is 1, so it appends mid(3,
// 4) = "abcd" and continues from offset 1+2+4+2 = 9, where the size 0 ends the loop. Trailers
// after the last chunk are ignored.
QByteArray dechunk(QByteArray framed) {
    QByteArray data;
    for (;;) {
        const qsizetype lineEnd = framed.indexOf("\r\n");
        bool ok = false;
        const qsizetype size = framed.left(lineEnd).toLongLong(&ok, 16);
        // Stops on a missing line end, a size that does not parse as hex, or the zero-size last
        // chunk. A truncated stream therefore yields whatever complete data came before.
        if (lineEnd < 0 || !ok || size == 0) {
            return data;
        }
        data += framed.mid(lineEnd + 2, size);
        framed = framed.mid(lineEnd + 2 + size + 2);
    }
}

// extraHeaders must end each header with CRLF, because they are spliced in just before Connection:
// close. Close makes the server end the connection after this single answer.
Reply request(const QByteArray& host, const QByteArray& method, const QByteArray& target,
              const QByteArray& extraHeaders = {}) {
    return parse(exchangeRaw(host, method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" +
                                       extraHeaders + "Connection: close\r\n\r\n"));
}

// A rule as the control endpoint answers it, reason and all.
Reply postRule(const QByteArray& rule) {
    // Content-Length is taken from the rule's bytes, so the simulator reads exactly the JSON and
    // nothing more.
    return parse(exchangeRaw(kClient, "POST /__sim/behaviour HTTP/1.1\r\nHost: " + kClient +
                                          "\r\nContent-Type: application/json\r\nContent-Length: " +
                                          QByteArray::number(rule.size()) + "\r\nConnection: close\r\n\r\n" +
                                          rule));
}

// A file's modification time as an HTTP-date, the way Last-Modified carries it.
QByteArray httpDate(const QString& file) {
    // The C locale gives English day and month names whatever the machine's locale is. Converting
    // to UTC makes the literal GMT suffix true, and whole seconds match HTTP-date precision.
    return QLocale::c()
        .toString(QFileInfo(file).lastModified().toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'")
        .toLatin1();
}

// Creates missing parent folders first. A failed open is a fatal gtest failure, but inside a
// helper it only returns from this function and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class SimulatorTest : public ::testing::Test {
protected:
    // client/ and portal/ hold the two roles' files. outside.txt sits beside the content folder
    // and can be reached from it only through the symbolic link client/link.txt, which the file
    // test expects to be refused. The simulator starts last, so every file exists before it
    // serves.
    void SetUp() override {
        const QString content = m_root.filePath("content");
        writeFile(content + "/client/docs/a.txt", kFile);
        writeFile(content + "/client/docs/index.html", "<p>index</p>");
        writeFile(content + "/portal/p.json", "{}");
        writeFile(m_root.filePath("outside.txt"), "secret");
        ASSERT_TRUE(QFile::link(m_root.filePath("outside.txt"), content + "/client/link.txt"));
        ASSERT_TRUE(m_simulator.start(content));
    }

    // m_simulator is destroyed before m_root, because members are destroyed in reverse order of
    // declaration, so the temporary folder outlives the simulator object.
    QTemporaryDir m_root;
    SimulatorProcess m_simulator;
};

// contentType, contentLength and body are only checked for 200 answers. Other answers are checked
// for status and log alone.
struct FileCase {
    QByteArray host;
    QByteArray method;
    QByteArray target;
    int status;
    QByteArray contentType;
    QByteArray contentLength;
    QByteArray body;
};

// The cases cover: a query string kept in the log; HEAD announcing 16 bytes but sending none; a
// folder served by its index.html (12 bytes); the portal not seeing client files; and three ways
// out of the role folder, all 404. Those three are a literal "..", percent-encoded dots and a
// symbolic link.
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
        // X-Probe is sent on every request so that the log can be shown to record request headers.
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
        // Only the client and portal hosts appear in these cases, so the role follows from the
        // host.
        EXPECT_EQ(last.role.toStdString(), c.host == kClient ? "client" : "portal");
        EXPECT_EQ(last.method.toStdString(), c.method.toStdString());
        EXPECT_EQ(last.host.toStdString(), c.host.toStdString());
        // The logged path equals the target byte for byte, query and escapes included.
        // "/p.json?x=%41" is logged undecoded.
        EXPECT_EQ(last.path.toStdString(), c.target.toStdString());
        EXPECT_EQ(last.headers.value("X-Probe").toStdString(), "vek");
        EXPECT_EQ(last.status, c.status);
    }
    // One log entry per request, 404s included, so nothing is logged twice or dropped.
    EXPECT_EQ(m_simulator.requests().size(), qsizetype(std::size(cases)));
}

// An empty ruleRole makes the rule apply to any role. ruleBody left null means the mode uses its
// own default answer.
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

// Every case puts one rule on /docs/a.txt and asks for it through the client host, so a rule for
// another role must leave the answer untouched.
TEST_F(SimulatorTest, EachModeShowsOnTheWire) {
    // With 60 ms per pause, the "slow" case must take at least 7 × 60 = 420 ms. Every other case
    // has delay 0, which gives a bound of 0.
    constexpr int kDelayMs = 60;
    // An any-role 404 with no body falls back to "not found\n" (10 bytes). A portal-only 500
    // leaves the client's file served. "chunked" sends no Content-Length. "short" announces 16 but
    // sends 8. "redirect" puts the rule body into Location with an empty body.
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
        // Only the exact value "chunked" counts. A missing header reads as empty and compares
        // unequal.
        EXPECT_EQ(reply.headers.value("transfer-encoding") == "chunked", c.chunked);
        EXPECT_EQ(c.chunked ? dechunk(reply.body) : reply.body, c.body);
        if (!c.header.isEmpty()) {
            EXPECT_EQ(reply.headers.value(c.header), c.headerValue);
        }
        // Eight pieces, each after a delay: anything under seven delays was not paced.
        EXPECT_GE(clock.elapsed(), 7 * c.delayMs);
        // Clears the rule before the next case, because cases share one simulator.
        m_simulator.reset();
    }
}

// An empty statusLine matches any start, since every array starts with an empty one. closed and
// reset describe how the connection ended, as RawExchange reports it.
struct RawModeCase {
    QString mode;
    QByteArray statusLine;     // how the answer begins
    QByteArray contentLength;  // empty: none sent
    QByteArray bodyStart;      // what the body begins with, after the head
    qsizetype atLeast;         // bytes of body that must come
    bool closed;
    bool reset;
};

// Answers no HTTP library sends, for the program's failure paths: read up to a cap, they show
// their head, how much body follows and how the connection ends.
TEST_F(SimulatorTest, RawAnswersShowOnTheWire) {
    // A 4 MiB read limit. Answers that never end, or announce more than this, must deliver at
    // least half of it.
    constexpr qsizetype kCap = 4 * 1024 * 1024;
    // "endless", "huge" and "past-32-bits" must keep repeating the file's bytes. "stall-in-body"
    // announces 16, sends 8 and holds the connection open. "reset" is expected to show up as a
    // reset. "garbage" is expected to begin with a byte that cannot start a status line.
    const RawModeCase cases[] = {
        {"no-length", "HTTP/1.1 200 OK", "", kFile, 16, true, false},
        {"endless", "HTTP/1.1 200 OK", "", kFile + kFile, kCap / 2, false, false},
        {"huge", "HTTP/1.1 200 OK", "1073741825", kFile + kFile, kCap / 2, false, false},
        {"past-32-bits", "HTTP/1.1 200 OK", "4294967312", kFile + kFile, kCap / 2, false, false},
        {"stall-in-body", "HTTP/1.1 200 OK", "16", kFile.left(8), 8, false, false},
        {"reset", "", "", "", 0, false, true},
        {"garbage", "\x7f", "", "", 0, true, false},
    };
    for (const RawModeCase& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        m_simulator.setBehaviour("client", "/docs/a.txt", c.mode);
        const RawExchange exchange = exchangeRawUntil(
            kClient, "GET /docs/a.txt HTTP/1.1\r\nHost: " + kClient + "\r\nConnection: close\r\n\r\n", 1500,
            kCap);
        // On failure, shows the first 40 bytes that came, to make the mismatch readable.
        EXPECT_TRUE(exchange.bytes.startsWith(c.statusLine)) << exchange.bytes.left(40).toStdString();
        EXPECT_EQ(exchange.closed, c.closed);
        EXPECT_EQ(exchange.reset, c.reset);
        // "garbage" must give exactly 4096 bytes, with "HTTP/" nowhere in them, and then close.
        if (c.mode == "garbage") {
            EXPECT_EQ(exchange.bytes.size(), 4096);
            EXPECT_FALSE(exchange.bytes.contains("HTTP/"));
        } else if (c.statusLine.startsWith("HTTP")) {
            const Reply reply = parse(exchange.bytes);
            EXPECT_EQ(reply.headers.value("content-length"), c.contentLength);
            EXPECT_TRUE(reply.body.startsWith(c.bodyStart));
            EXPECT_GE(reply.body.size(), c.atLeast);
        }
        m_simulator.reset();
    }

    // A loop sends the client back to exactly what it asked for.
    m_simulator.setBehaviour("client", "/docs/a.txt", "redirect-loop");
    const Reply loop = request(kClient, "GET", "/docs/a.txt?x=%2F1");
    EXPECT_EQ(loop.status, 302);
    EXPECT_EQ(loop.headers.value("location"), "/docs/a.txt?x=%2F1");
}

struct ValidatorCase {
    QByteArray host;
    QByteArray target;
    // A null QString, written {}, means no rule. isNull, unlike isEmpty, tells it apart from an
    // empty body.
    QString ruleBody;  // a "body" rule's bytes for the target; null for none
    QString file;      // the file served, below the content folder; empty for none
    bool tagged;
};

// A file's answer names its bytes and its time; bytes a rule makes have no time; the control
// endpoints and a 404 name nothing.
TEST_F(SimulatorTest, FileAnswersCarryAStrongEntityTagAndTheirFilesTime) {
    // A rule's body is tagged but has no Last-Modified. A missing file and the /__sim/health
    // control endpoint carry neither header.
    const ValidatorCase cases[] = {
        {kClient, "/docs/a.txt", {}, "client/docs/a.txt", true},
        {kClient, "/docs/", {}, "client/docs/index.html", true},
        {kPortal, "/p.json", {}, "portal/p.json", true},
        {kClient, "/docs/a.txt", "{\"x\":1}", "", true},
        {kClient, "/missing.htm", {}, "", false},
        {kClient, "/__sim/health", {}, "", false},
    };
    QSet<QByteArray> tags;
    for (const ValidatorCase& c : cases) {
        SCOPED_TRACE((c.host + c.target).toStdString());
        if (!c.ruleBody.isNull()) {
            // An empty role makes the rule apply to the client host that the case asks.
            m_simulator.setBehaviour("", QString(c.target), "body", c.ruleBody);
        }
        const Reply reply = request(c.host, "GET", c.target);
        const QByteArray tag = reply.headers.value("etag");
        if (c.tagged) {
            // A strong tag is quoted with something inside. Starting with '"' also excludes a weak
            // W/ prefix.
            EXPECT_TRUE(tag.startsWith('"') && tag.endsWith('"') && tag.size() > 2) << tag.toStdString();
            tags.insert(tag);
        } else {
            EXPECT_FALSE(reply.headers.contains("etag"));
        }
        // QMap::value gives an empty array for an absent header, so "no Last-Modified" compares
        // equal to QByteArray().
        EXPECT_EQ(reply.headers.value("last-modified"),
                  c.file.isEmpty() ? QByteArray() : httpDate(m_root.filePath("content/" + c.file)));
        m_simulator.reset();
    }
    // Four answers, four different sets of bytes.
    EXPECT_EQ(tags.size(), 4);
}

TEST_F(SimulatorTest, TheEntityTagChangesWithTheFilesBytesAndIfRangeWithTheOldOneGetsTheNewFileWhole) {
    const QString file = m_root.filePath("content/client/docs/a.txt");
    // The old tag is kept to be sent back in If-Range after the file changes.
    const QByteArray before = request(kClient, "GET", "/docs/a.txt").headers.value("etag");
    ASSERT_FALSE(before.isEmpty());
    // The bytes make the tag, not the time the file was written.
    writeFile(file, kFile);
    EXPECT_EQ(request(kClient, "GET", "/docs/a.txt").headers.value("etag"), before);

    // Same length as kFile, so the total in Content-Range stays 16.
    const QByteArray changed = "fedcba9876543210";
    writeFile(file, changed);
    // If-Range with a tag that no longer matches turns the range request into a full 200 with the
    // new bytes and no Content-Range.
    const Reply whole =
        request(kClient, "GET", "/docs/a.txt", "Range: bytes=4-\r\nIf-Range: " + before + "\r\n");
    const QByteArray after = whole.headers.value("etag");
    EXPECT_NE(after, before);
    EXPECT_EQ(whole.status, 200);
    EXPECT_FALSE(whole.headers.contains("content-range"));
    EXPECT_EQ(whole.body, changed);

    // With the current tag, the range is honoured: bytes 4 to 15 of 16, that is 12 bytes.
    const Reply rest =
        request(kClient, "GET", "/docs/a.txt", "Range: bytes=4-\r\nIf-Range: " + after + "\r\n");
    EXPECT_EQ(rest.status, 206);
    EXPECT_EQ(rest.headers.value("content-range"), "bytes 4-15/16");
    EXPECT_EQ(rest.body, changed.mid(4));
}

struct RangeCase {
    QByteArray method;
    QString mode;        // the rule for the file; empty for none
    QByteArray range;    // empty: no Range header
    // "W/etag" becomes W/ followed by the real tag, which is a weak form that must not match.
    QByteArray ifRange;  // empty: no If-Range; "etag" and "date" stand for the file's own
    int status;
    QByteArray contentRange;  // empty: none sent
    QByteArray part;          // the bytes a GET carries; a HEAD announces as many and sends none
};

// As any server: a range with its Content-Range, If-Range checked against both validators, a
// range past the end refused; under "no-ranges", the whole file whatever was asked, with no
// Accept-Ranges to invite a range. The log shows what was asked.
TEST_F(SimulatorTest, RangesAreAnsweredAsByAServerThatTakesThemOrNotUnderNoRanges) {
    // Fetches the file's real validators first, so cases can name them through the "etag" and
    // "date" placeholders.
    const Reply plain = request(kClient, "GET", "/docs/a.txt");
    const QByteArray etag = plain.headers.value("etag");
    const QByteArray date = plain.headers.value("last-modified");
    ASSERT_FALSE(etag.isEmpty());
    ASSERT_FALSE(date.isEmpty());
    const RangeCase cases[] = {
        {"GET", "", "", "", 200, "", kFile},
        {"GET", "", "bytes=4-", "", 206, "bytes 4-15/16", kFile.mid(4)},
        {"GET", "", "bytes=4-7", "", 206, "bytes 4-7/16", "4567"},
        {"GET", "", "bytes=10-99", "", 206, "bytes 10-15/16", kFile.mid(10)},
        {"GET", "", "bytes=-3", "", 206, "bytes 13-15/16", kFile.mid(13)},
        {"GET", "", "bytes=-99", "", 206, "bytes 0-15/16", kFile},
        {"GET", "", "bytes=4-", "etag", 206, "bytes 4-15/16", kFile.mid(4)},
        {"GET", "", "bytes=4-", "date", 206, "bytes 4-15/16", kFile.mid(4)},
        {"GET", "", "bytes=4-", "\"0123\"", 200, "", kFile},
        {"GET", "", "bytes=4-", "W/etag", 200, "", kFile},
        {"GET", "", "bytes=4-", "Thu, 01 Jan 1970 00:00:00 GMT", 200, "", kFile},
        {"GET", "", "bytes=16-", "", 416, "bytes */16", ""},
        {"GET", "", "bytes=16-", "\"0123\"", 200, "", kFile},
        {"GET", "", "bytes=0-1,4-5", "", 200, "", kFile},
        {"HEAD", "", "bytes=4-", "", 206, "bytes 4-15/16", kFile.mid(4)},
        {"GET", "no-ranges", "bytes=4-", "etag", 200, "", kFile},
        {"GET", "no-ranges", "bytes=16-", "", 200, "", kFile},
        {"HEAD", "no-ranges", "", "", 200, "", kFile},
    };
    for (const RangeCase& c : cases) {
        // Works on a copy, because the case is const. Replaces the placeholders with the values
        // fetched above.
        const QByteArray ifRange = QByteArray(c.ifRange).replace("etag", etag).replace("date", date);
        SCOPED_TRACE((c.method + " '" + c.range + "' if '" + ifRange + "' " + c.mode.toUtf8()).toStdString());
        if (!c.mode.isEmpty()) {
            m_simulator.setBehaviour("client", "/docs/a.txt", c.mode);
        }
        QByteArray headers;
        if (!c.range.isEmpty()) {
            headers += "Range: " + c.range + "\r\n";
        }
        if (!ifRange.isEmpty()) {
            headers += "If-Range: " + ifRange + "\r\n";
        }
        const Reply reply = request(kClient, c.method, "/docs/a.txt", headers);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.headers.value("content-range"), c.contentRange);
        // Content-Length always equals the part's size: 12 for a HEAD that sends none, and 0 for
        // the 416.
        EXPECT_EQ(reply.headers.value("content-length"), QByteArray::number(c.part.size()));
        EXPECT_EQ(reply.body, c.method == "HEAD" ? QByteArray() : c.part);
        // Accept-Ranges: bytes is on every answer except under "no-ranges", where it is absent and
        // reads as empty.
        EXPECT_EQ(reply.headers.value("accept-ranges"), c.mode == "no-ranges" ? "" : "bytes");
        // Both validators come on every answer, whether 200, 206 or 416.
        EXPECT_EQ(reply.headers.value("etag"), etag);
        EXPECT_EQ(reply.headers.value("last-modified"), date);

        const QList<SimulatorRequest> logged = m_simulator.requests();
        ASSERT_FALSE(logged.isEmpty());
        // The log keeps Range and If-Range as they were sent, under their original header names.
        EXPECT_EQ(logged.last().headers.value("Range").toUtf8(), c.range);
        EXPECT_EQ(logged.last().headers.value("If-Range").toUtf8(), ifRange);
        EXPECT_EQ(logged.last().status, c.status);
        m_simulator.reset();
    }
}

struct CutCase {
    qint64 atByte;
    QByteArray range;  // empty: no Range header
    int status;
    QByteArray contentLength;
    QByteArray delivered;  // what comes before the connection ends
};

// The bytes stop at the rule's offset in the file and the connection ends short of the announced
// length; a range that resumes at or past it, or ends before it, comes whole.
TEST_F(SimulatorTest, CutEndsTheAnswerAtItsByteOfTheFileAndAResumePastItFinishes) {
    // Cut at 10: a plain GET delivers 10 of 16 bytes. bytes=4- announces 12 but delivers bytes 4
    // to 9, six bytes. 4-7 ends before 10 and 10- starts at it, so both finish. A cut at 0 sends
    // nothing unless the resume starts at 0. A cut at 16 or 99 is never reached.
    const CutCase cases[] = {
        {10, "", 200, "16", kFile.left(10)},        {10, "bytes=4-", 206, "12", kFile.mid(4, 6)},
        {10, "bytes=4-7", 206, "4", "4567"},        {10, "bytes=10-", 206, "6", kFile.mid(10)},
        {10, "bytes=12-", 206, "4", kFile.mid(12)}, {0, "", 200, "16", ""},
        {0, "bytes=0-", 206, "16", kFile},          {16, "", 200, "16", kFile},
        {99, "bytes=4-", 206, "12", kFile.mid(4)},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(("cut at " + QByteArray::number(c.atByte) + " '" + c.range + "'").toStdString());
        m_simulator.setCutAt("client", "/docs/a.txt", c.atByte);
        const QByteArray range = c.range.isEmpty() ? QByteArray() : "Range: " + c.range + "\r\n";
        // The 1024-byte limit is far above the 16-byte file, so only the server ends the reading.
        const RawExchange exchange = exchangeRawUntil(
            kClient,
            "GET /docs/a.txt HTTP/1.1\r\nHost: " + kClient + "\r\n" + range + "Connection: close\r\n\r\n",
            5000, 1024);
        // Every case ends with a close, the whole ones because of Connection: close.
        EXPECT_TRUE(exchange.closed);
        const Reply reply = parse(exchange.bytes);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.headers.value("content-length"), c.contentLength);
        EXPECT_EQ(reply.body, c.delivered);
        m_simulator.reset();
    }
}

// A stalled handshake leaves the ClientHello unanswered while plain requests on the same port
// go on; the server still stops at once.
TEST_F(SimulatorTest, TlsStallLeavesTheHandshakeUnansweredAndPlainRequestsServed) {
    // The rule is keyed by the client role only. These cases use "/" as its path.
    m_simulator.setBehaviour("client", "/", "tls-stall");
    QElapsedTimer clock;
    clock.start();
    // The length 10 is passed explicitly because the literal holds a zero byte, which would
    // otherwise end the array early. Reading stops at one byte.
    const RawExchange hello = exchangeRawUntil(kClient, QByteArray("\x16\x03\x01\x00\x05hello", 10), 1000, 1);
    // Taking the full second with no bytes and no close shows that the handshake was left hanging.
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_TRUE(hello.bytes.isEmpty());
    EXPECT_FALSE(hello.closed);
    // Plain HTTP on the same port is still served while the handshake hangs.
    EXPECT_EQ(request(kClient, "GET", "/docs/a.txt").body, kFile);
    // Only the role it names.
    const RawExchange portal =
        exchangeRawUntil(kPortal, QByteArray("\x16\x03\x01\x00\x05hello", 10), 3000, 1);
    EXPECT_TRUE(portal.closed || !portal.bytes.isEmpty());
    m_simulator.reset();
}

// "normal" removes only the client rule on /docs/a.txt. The any-role 404 on /docs/ survives it,
// and the two rules show that matching is by exact path, not by prefix.
TEST_F(SimulatorTest, NormalClearsOneRuleAndResetClearsAll) {
    m_simulator.setBehaviour("client", "/docs/a.txt", "500");
    m_simulator.setBehaviour("", "/docs/", "404");
    m_simulator.setBehaviour("client", "/docs/a.txt", "normal");
    EXPECT_EQ(request(kClient, "GET", "/docs/a.txt").status, 200);
    EXPECT_EQ(request(kClient, "GET", "/docs/").status, 404);
    m_simulator.reset();
    EXPECT_EQ(request(kClient, "GET", "/docs/").status, 200);
}

struct RefusedRule {
    QByteArray rule;
    QByteArray reason;  // a piece of the answer that says why
};

TEST_F(SimulatorTest, RefusesMalformedRulesWithTheReasonAndKeepsRunningUnlogged) {
    // Each reason is matched as a piece of the 400 body. The cases cover bad JSON, wrong member
    // types, unknown modes, roles and members, a missing or misplaced body or atByte, and a
    // Location with a line break.
    const RefusedRule cases[] = {
        {"{", "not JSON"},
        {"[]", "a rule must be a JSON object"},
        {R"({"path":"/x","mode":"sometimes"})", R"(unknown mode "sometimes")"},
        {R"({"path":"/x","mode":""})", R"(unknown mode "")"},
        {R"({"mode":"500"})", R"("path" must be a string)"},
        {R"({"path":"/x","mode":"500","role":"shop"})", R"(unknown role "shop")"},
        {R"({"path":"/x","mode":"slow","delayMs":-1})", R"("delayMs" must be)"},
        {R"({"path":"/x","mode":"500","delay":5})", R"(unknown rule member "delay")"},
        {R"({"path":"/x","mode":"body"})", R"(mode "body" needs a "body")"},
        {R"({"path":"/x","mode":"redirect"})", R"(mode "redirect" needs a "body")"},
        {R"({"path":"/x","mode":"redirect","body":"/y\r\nSet-Cookie: a=1"})", "is one line"},
        {R"({"path":"/x","mode":"cut"})", R"(mode "cut" needs an "atByte")"},
        {R"({"path":"/x","mode":"cut","atByte":-1})", R"("atByte" must be a whole number)"},
        {R"({"path":"/x","mode":"cut","atByte":1.5})", R"("atByte" must be a whole number)"},
        {R"({"path":"/x","mode":"cut","atByte":10.0})", R"("atByte" must be a whole number)"},
        {R"({"path":"/x","mode":"cut","atByte":"10"})", R"("atByte" must be a whole number)"},
        {R"({"path":"/x","mode":"short","atByte":10})", R"("atByte" belongs to mode "cut" only)"},
        {R"({"path":"/x","mode":"cut","atByte":10,"at":5})", R"(unknown rule member "at")"},
    };
    for (const RefusedRule& c : cases) {
        SCOPED_TRACE(c.rule.toStdString());
        const Reply reply = postRule(c.rule);
        EXPECT_EQ(reply.status, 400);
        EXPECT_TRUE(reply.body.contains(c.reason)) << reply.body.toStdString();
    }
    // Asked through the portal host after all the refusals, health still answers, so the simulator
    // kept running.
    EXPECT_EQ(request(kPortal, "GET", "/__sim/health").body, "ok\n");
    // Neither the rule posts nor the health check appear in the log.
    EXPECT_TRUE(m_simulator.requests().isEmpty());
}

// The first main-frame outcome of the launcher's login client on `address`, under the current
// HOME: "OnLoadEnd 1 main=1 <status> <address>" or "OnLoadError 1 main=1 <code> <name> <address>".
QString loginPageOutcome(const QString& address) {
    // Runs the browser agent on one address and reads its output until the first main-frame
    // outcome line. The result is empty if no such line came before the deadline.
    QProcess agent;
    agent.start(QStringLiteral(VEK_BROWSER_AGENT), {"login", address});
    const QDeadlineTimer deadline(kBrowserTimeoutMs);
    QString outcome;
    QByteArray pending;
    // Once the deadline passes, remainingTime is 0, so the wait no longer blocks and the loop
    // ends.
    while (outcome.isEmpty() && agent.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        // Output can arrive mid-line. pending holds a partial line until its '\n' comes.
        pending += agent.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0 && outcome.isEmpty();
             end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            // Other lines are dropped. After the first match, any lines still buffered are
            // ignored.
            if (line.startsWith("OnLoadEnd 1 main=1 ") || line.startsWith("OnLoadError 1 main=1 ")) {
                outcome = line;
            }
        }
    }
    // Closes stdin and allows ten seconds to exit before killing the agent and waiting for it.
    agent.closeWriteChannel();
    if (!agent.waitForFinished(10000)) {
        agent.kill();
        agent.waitForFinished();
    }
    return outcome;
}

struct TrustCase {
    bool imported;
    QString outcome;
};

// The simulator starts on its built-in content. Each case gets a fresh TempHome, so an authority
// imported in one case cannot carry into the other.
TEST(SimulatorTls, EveryPortAnswersHttpsAndHttpAndTheLoginClientTrustsOnlyAnImportedAuthority) {
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.start());
    const QString loginPage = "https://" + kCommunity + "/yxvek/wd-nested";
    const TrustCase cases[] = {
        {false, "OnLoadError 1 main=1 -202 ERR_CERT_AUTHORITY_INVALID " + loginPage},
        {true, "OnLoadEnd 1 main=1 200 " + loginPage},
    };
    for (const TrustCase& c : cases) {
        SCOPED_TRACE(c.imported ? "imported" : "not imported");
        // Lives for one iteration, so the imported authority goes away with it.
        const TempHome home;
        if (c.imported) {
            ASSERT_TRUE(simulator.trustInHome());
        }
        EXPECT_EQ(loginPageOutcome(loginPage), c.outcome);
    }
    // The same community host answers plain HTTP as well.
    const Reply plain = request(kCommunity, "GET", "/forums/");
    EXPECT_EQ(plain.status, 200);
    EXPECT_TRUE(plain.body.contains("<html"));

    // Only the trusted load got past the handshake; both protocols log the same way.
    QList<SimulatorRequest> logged;
    // Only the two paths under test are kept, so any other logged request does not count.
    for (const SimulatorRequest& r : simulator.requests()) {
        if (r.path == "/yxvek/wd-nested" || r.path == "/forums/") {
            logged.append(r);
        }
    }
    // Exactly two: the trusted HTTPS load and the plain request. The untrusted load stopped at the
    // handshake and was never logged.
    ASSERT_EQ(logged.size(), 2);
    for (const SimulatorRequest& r : logged) {
        EXPECT_EQ(r.role.toStdString(), "community");
        EXPECT_EQ(r.host.toStdString(), kCommunity.toStdString());
        EXPECT_EQ(r.status, 200);
    }
}

struct PageCase {
    QByteArray host;
    QByteArray target;
    QByteArray contentType;
    QByteArray marker;  // a piece of the page that shows it is the right one
};

TEST(SimulatorContent, ServesThePublishersFilesAsHtmlUnlessTheirExtensionSaysOtherwise) {
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.start());
    // Each marker is a piece only the right page holds. Pages without a telling extension are
    // served as text/html, while .js, .css and .png keep their own types.
    const PageCase cases[] = {
        {kCommunity, "/yxvek/wd-nested", "text/html", "'app://loadgame/'"},
        {kCommunity, "/yxvek/", "text/html", "/yxvek/wd-nested"},
        {kExternalLogin, "/qzone/redirectToAuthorize.do?params=x1", "text/html", "/qzone/callback.do?code="},
        {kExternalLogin, "/weibo/redirectToAuthorize.do?params=x1", "text/html", "/weibo/callback.do?state="},
        {kExternalLogin, "/weixin/redirectToAuthorize.do?params&id=x1", "text/html",
         "/weixin/callback.do?code="},
        {kExternalLogin, "/consent.js", "text/javascript", "CONSENT.callback"},
        {kExternalLogin, "/consent.css", "text/css", "782px"},
        {kClient, "/webgame.htm", "text/html", "/game/vektra.htm?server=S1"},
        {kClient, "/game/vektra.htm?server=S1&account=alice", "text/html", "id=\"lastkey\""},
        // The feeds mix a string "1" and a number 1, as the publisher sends them.
        {kCommunity, "/webgame/home/api-wd-func-getWgjbBtnInfo-app-vek", "text/html",
         R"("update":"1","show":1})"},
        {kCommunity, "/webgame/home/api-wd-func-getTipsInfo-app-vek", "text/html", R"("show":"1"})"},
        {kCommunity, "/images/feed-button.png", "image/png", "\x89PNG\r\n"},
        {kCommunity, "/images/feed-tips.png", "image/png", "\x89PNG\r\n"},
        // The installed version, so that only a rule offers an update.
        {kClient, "/update/Configvek.htm", "text/html",
         "[VerKey]\r\nvekVer=" + QByteArray::number(build_settings::installedVersion) + "\r\n"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE((c.host + c.target).toStdString());
        const Reply reply = request(c.host, "GET", c.target);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.headers.value("content-type"), c.contentType);
        EXPECT_TRUE(reply.body.contains(c.marker));
    }
}

struct CallbackCase {
    QByteArray id;
    QByteArray callback;  // the consent page's callback, up to the login id
    QByteArray nickname;  // percent-encoded
    QString expected;
};

// The login id is pending on the community host until the external-login host's callback, with a
// nickname, completes it. The status then carries the decoded nickname.
TEST_F(SimulatorTest, AnExternalLoginIsPendingUntilItsCallbackAndThenCarriesTheNickname) {
    const CallbackCase cases[] = {
        {"login1", "/qzone/callback.do?code=c1&id=", "QQ%E7%8E%A9%E5%AE%B61234",
         QStringLiteral("QQ玩家1234")},
        {"login2", "/weibo/callback.do?state=", "w%20b", QStringLiteral("w b")},
        {"login3", "/weixin/callback.do?code=c3&id=", "%E5%BE%AE", QStringLiteral("微")},
    };
    // Polls the community host's status endpoint for one id. Every answer must be 200 with
    // Cache-Control: no-store, and its body is read as a JSON object.
    const auto status = [](const QByteArray& id) {
        const Reply reply = request(kCommunity, "GET", "/yxvek/external-login?id=" + id);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.headers.value("cache-control"), "no-store");
        return QJsonDocument::fromJson(reply.body).object();
    };
    for (const CallbackCase& c : cases) {
        SCOPED_TRACE(c.callback.toStdString());
        const QByteArray& id = c.id;
        EXPECT_EQ(status(id), QJsonObject({{"done", false}}));
        // The callbacks belong to the external-login host alone, and need a nickname.
        EXPECT_EQ(request(kCommunity, "GET", c.callback + id + "&nick=" + c.nickname).status, 404);
        EXPECT_EQ(request(kExternalLogin, "GET", c.callback + id).status, 400);
        EXPECT_EQ(status(id), QJsonObject({{"done", false}}));

        // Each callback ends its URL at the login id, so "&nick=" follows the id directly. The
        // percent-encoded nickname must come back decoded in the status.
        const Reply done = request(kExternalLogin, "GET", c.callback + id + "&nick=" + c.nickname);
        EXPECT_EQ(done.status, 200);
        EXPECT_EQ(done.headers.value("content-type"), "text/html; charset=utf-8");
        EXPECT_TRUE(QString::fromUtf8(done.body).contains(QStringLiteral("登录成功")));
        EXPECT_EQ(status(id), QJsonObject({{"done", true}, {"nick", c.expected}}));
    }
    // An id holding path characters is refused with 400.
    EXPECT_EQ(request(kCommunity, "GET", "/yxvek/external-login?id=../x").status, 400);
}

// Every case must make the simulator exit with code 2, write exactly one line to stderr and
// nothing to stdout.
TEST(SimulatorOptions, RefusesAddressesItMustNotListenOn) {
    // Covers a non-loopback address, the wildcard address, a name rather than an address, two
    // roles on the client's address, HTTPS port 0, HTTPS on the client's port, and a certificate
    // path in a folder that does not exist.
    const QStringList cases[] = {
        {"--portal", "10.0.0.1:18401"},
        {"--client", "0.0.0.0:18401"},
        {"--external-login", "localhost:18401"},
        {"--community", build_settings::clientHost},
        {"--https-port", "0"},
        {"--https-port", QString(build_settings::clientHost).section(':', 1)},
        {"--certificate-out", QDir::temp().filePath("no-such-folder/authority.pem")},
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
