/*
 * Exercises HttpRequest against a LoopbackHttpServer on this machine. The tests cover the exact
 * request head it sends, how it reports status, Content-Length and body, and which libcurl error
 * code each failure gives. send() returns once an answer head has arrived or the attempt has
 * failed. After that, read() hands out the body in pieces until it returns 0 at the end or -1 on
 * failure, and error() gives the code that ended it. The timeout tests set tight connect, idle and
 * total limits and measure elapsed time with a steady clock.
 */
#include "platform/http.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// libcurl's codes, as error() reports them.
constexpr int kUnsupportedProtocol = 1;
// Expected for every host the refused-host rows give, before any connection is made.
constexpr int kUrlMalformat = 3;
// Expected when the port is bound but nothing listens on it.
constexpr int kCouldntConnect = 7;
// Reported when the connection ends before the body reaches its announced Content-Length.
constexpr int kPartialFile = 18;
constexpr int kOperationTimedOut = 28;
// Expected when the connection closes with no answer head, including when only an interim 100 head
// came.
constexpr int kGotNothing = 52;

// Sets an environment variable (or removes it, for a null value) for the object's lifetime.
class ScopedEnv {
public:
    // m_old is read in the initializer before set() runs, so the destructor restores the earlier
    // value, or removes the variable if it was absent. m_name is kept as a pointer, so it must
    // outlive the object, as the string literals passed here do.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) { set(value); }
    ~ScopedEnv() { set(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const QByteArray& value) {
        if (value.isNull()) {
            qunsetenv(m_name);
        } else {
            qputenv(m_name, value);
        }
    }
    const char* m_name;
    QByteArray m_old;
};

struct Body {
    QByteArray bytes;
    // A request that ends early can therefore be told from one that completed.
    qint64 last = 0;  // the read that ended it: 0 at the end, -1 on failure
};

// Reads up to piece bytes at a time into one reused buffer and appends only what each read
// returned. It stops at the first read of 0 or less. With piece 512, a 5-byte body takes a read of
// 5 followed by a read of 0.
Body readBody(HttpRequest& request, qint64 piece = 512) {
    Body body;
    QByteArray buffer(piece, '\0');
    for (;;) {
        body.last = request.read(buffer.data(), piece);
        if (body.last <= 0) {
            return body;
        }
        body.bytes.append(buffer.constData(), body.last);
    }
}

class HttpRequestTest : public testing::Test {
protected:
    // Defaults are the object "x", the user agent "KIV" and no extra header lines. The host and
    // port are always those of the fixture's server.
    bool send(HttpRequest& request, const QByteArray& object = "x", const QList<QByteArray>& lines = {}) {
        return request.send(server.address(), server.port(), object, "KIV", lines);
    }

    // A developer's own proxy must not come between these tests and the loopback server.
    ScopedEnv noProxy{"no_proxy", "*"};
    // Declared after noProxy, so it is built after no_proxy is set and destroyed before no_proxy
    // is restored.
    LoopbackHttpServer server;
};

// The head must carry the object after a leading slash, Host as address:port, User-Agent from the
// argument, and then the caller's lines byte for byte, trailing blanks included. Because the whole
// head is compared, any further header would fail the test.
TEST_F(HttpRequestTest, PutsExactlyTheGivenRequestOnTheWire) {
    HttpRequest request;
    ASSERT_TRUE(send(request, "a/b?c=d", {"X-Game: one", "Cookie: a=b; c=d", "X-Trailing: kept  "}));

    const QByteArray host = server.address() + ':' + QByteArray::number(server.port());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first(),
              "GET /a/b?c=d HTTP/1.1\r\n"
              "Host: " +
                  host +
                  "\r\n"
                  "User-Agent: KIV\r\n"
                  "X-Game: one\r\n"
                  "Cookie: a=b; c=d\r\n"
                  "X-Trailing: kept  \r\n"
                  "\r\n");
}

struct AnswerCase {
    const char* name;
    QByteArray answer;
    int status;
    // Empty when the answer carries no Content-Length, as with chunked or close-delimited bodies.
    std::optional<quint64> length;
    QByteArray body;
};

class HttpAnswer : public HttpRequestTest, public testing::WithParamInterface<AnswerCase> {};

// After the end, a further read still returns 0 and error() stays 0. The server saw exactly one
// request, so a 302 is handed back as it came and not followed.
TEST_P(HttpAnswer, GivesStatusLengthAndBodyAsSent) {
    const AnswerCase& row = GetParam();
    server.setAnswer(row.answer);
    HttpRequest request;
    ASSERT_TRUE(send(request)) << "error " << request.error();

    EXPECT_EQ(request.status(), row.status);
    EXPECT_EQ(request.contentLength(), row.length);
    const Body body = readBody(request);
    EXPECT_EQ(body.bytes, row.body);
    EXPECT_EQ(body.last, 0);
    EXPECT_EQ(request.error(), 0);
    char byte;
    EXPECT_EQ(request.read(&byte, 1), 0) << "the end stays the end";
    EXPECT_EQ(server.requests().size(), 1) << "no redirect followed, no retry";
}

// InterimHeadSkipped passes over the 100 head and reports the final 200. NotCompressed keeps the
// 18 raw bytes of a gzip-labelled body undecoded. ChunkedHasNoLength joins the chunks into "hello
// world".
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpAnswer,
    testing::Values(AnswerCase{"Ok", LoopbackHttpServer::answer(200, "hello"), 200, 5, "hello"},
                    AnswerCase{"ServerError", LoopbackHttpServer::answer(500, "oops"), 500, 4, "oops"},
                    AnswerCase{"NotFoundEmpty", LoopbackHttpServer::answer(404, ""), 404, 0, ""},
                    AnswerCase{"RedirectNotFollowed",
                               LoopbackHttpServer::answer(302, "moved", true, {"Location: /elsewhere"}), 302,
                               5, "moved"},
                    AnswerCase{"ChunkedHasNoLength",
                               LoopbackHttpServer::answer(200, "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
                                                          false, {"Transfer-Encoding: chunked"}),
                               200, std::nullopt, "hello world"},
                    AnswerCase{"UntilCloseHasNoLength", LoopbackHttpServer::answer(200, "all of it", false),
                               200, std::nullopt, "all of it"},
                    AnswerCase{"InterimHeadSkipped",
                               "HTTP/1.1 100 Continue\r\n\r\n" + LoopbackHttpServer::answer(200, "final"),
                               200, 5, "final"},
                    AnswerCase{"NotCompressed",
                               LoopbackHttpServer::answer(200, "\x1f\x8b not really gzip", true,
                                                          {"Content-Encoding: gzip"}),
                               200, 18, "\x1f\x8b not really gzip"}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

struct NoHeadCase {
    const char* name;
    QByteArray answer;
    int error;
};

class HttpNoHead : public HttpRequestTest, public testing::WithParamInterface<NoHeadCase> {};

// A send that fails leaves status 0, and read returns -1 at once rather than 0.
TEST_P(HttpNoHead, SendFails) {
    const NoHeadCase& row = GetParam();
    server.setAnswer(row.answer);
    HttpRequest request;
    EXPECT_FALSE(send(request));

    EXPECT_EQ(request.error(), row.error);
    EXPECT_EQ(request.status(), 0);
    char byte;
    EXPECT_EQ(request.read(&byte, 1), -1);
}

INSTANTIATE_TEST_SUITE_P(Answers, HttpNoHead,
                         testing::Values(NoHeadCase{"ClosedAtOnce", "", kGotNothing},
                                         NoHeadCase{"NotHttp", "hello\r\n\r\nbody", kUnsupportedProtocol},
                                         NoHeadCase{"OnlyInterimHead", "HTTP/1.1 100 Continue\r\n\r\n",
                                                    kGotNothing}),
                         [](const testing::TestParamInfo<NoHeadCase>& info) { return info.param.name; });

// The 3 bytes that did arrive are still handed out: readBody gets "abc" and then -1, and the
// announced 10 stays in contentLength.
TEST_F(HttpRequestTest, BodyShorterThanItsLengthFails) {
    server.setAnswer(LoopbackHttpServer::answer(200, "abc", false, {"Content-Length: 10"}));
    HttpRequest request;
    ASSERT_TRUE(send(request));

    EXPECT_EQ(request.contentLength(), 10u);
    const Body body = readBody(request);
    EXPECT_EQ(body.bytes, "abc") << "what came is still handed out";
    EXPECT_EQ(body.last, -1);
    EXPECT_EQ(request.error(), kPartialFile);
}

// 5 MiB of pseudo-random bytes come from a linear congruential generator seeded with 12345,
// keeping the top byte of each state. Any shifted, dropped or repeated piece therefore changes the
// content. Comparing with == rather than EXPECT_EQ means a failure does not print both arrays.
TEST_F(HttpRequestTest, LargeBodyArrivesWholeInSmallReads) {
    QByteArray sent(5 * 1024 * 1024, '\0');
    quint32 state = 12345;
    for (char& byte : sent) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    server.setAnswer(LoopbackHttpServer::answer(200, sent));
    HttpRequest request;
    ASSERT_TRUE(send(request));

    EXPECT_EQ(request.contentLength(), static_cast<quint64>(sent.size()));
    const Body body = readBody(request);
    EXPECT_EQ(body.last, 0);
    EXPECT_EQ(request.error(), 0);
    ASSERT_EQ(body.bytes.size(), sent.size());
    EXPECT_TRUE(body.bytes == sent) << "same length, different bytes";
}

struct ObjectCase {
    const char* name;
    QByteArray object;
    QByteArray target;
};

class HttpObject : public HttpRequestTest, public testing::WithParamInterface<ObjectCase> {};

// Only the request line is compared. The object always gains a leading slash, so /twice becomes
// //twice. Blanks, control characters, DEL, non-ASCII bytes and '#' are percent-encoded in
// upper-case hex, while '%', '?', dot segments and other punctuation pass through unchanged, even
// a malformed %zz.
TEST_P(HttpObject, EncodesOnlyWhatARequestLineCannotCarry) {
    const ObjectCase& row = GetParam();
    HttpRequest request;
    ASSERT_TRUE(send(request, row.object)) << "error " << request.error();

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray head = server.requests().first();
    EXPECT_EQ(head.left(head.indexOf("\r\n")), "GET " + row.target + " HTTP/1.1");
}

INSTANTIATE_TEST_SUITE_P(Objects, HttpObject,
                         testing::Values(ObjectCase{"Plain", "files/update.lst", "/files/update.lst"},
                                         ObjectCase{"Empty", "", "/"}, ObjectCase{"Blank", "a b", "/a%20b"},
                                         ObjectCase{"Controls", "t\tr\rn\n", "/t%09r%0Dn%0A"},
                                         ObjectCase{"Delete", "d\x7f", "/d%7F"},
                                         ObjectCase{"NonAscii", "\xc3\xa4rger", "/%C3%A4rger"},
                                         ObjectCase{"Hash", "page#top", "/page%23top"},
                                         ObjectCase{"PercentKept", "100%25/x%zz%", "/100%25/x%zz%"},
                                         ObjectCase{"QueryKept", "q?a=1&b=/c?d", "/q?a=1&b=/c?d"},
                                         ObjectCase{"DotSegmentsKept", "a/../b/./c", "/a/../b/./c"},
                                         ObjectCase{"PunctuationKept", "x{}|^`<>\"'\\;:@!$*+,=~[]",
                                                    "/x{}|^`<>\"'\\;:@!$*+,=~[]"},
                                         ObjectCase{"LeadingSlashKept", "/twice", "//twice"}),
                         [](const testing::TestParamInfo<ObjectCase>& info) { return info.param.name; });

// Each host is written so that, were it used, the request would reach the test's server.
class HttpRefusedHost : public HttpRequestTest, public testing::WithParamInterface<const char*> {};

// ADDR and PORT are replaced with the server's own values, so any host that got through would show
// up as a recorded request. A refusal within a second, with kUrlMalformat and no request recorded,
// shows the host was rejected before any connect.
TEST_P(HttpRefusedHost, FailsWithoutTouchingTheNetwork) {
    QByteArray host = GetParam();
    host.replace("ADDR", server.address()).replace("PORT", QByteArray::number(server.port()));
    HttpRequest request;
    const auto started = Clock::now();
    EXPECT_FALSE(request.send(host, server.port(), "x", "KIV", {}));

    EXPECT_LT(Clock::now() - started, 1s);
    EXPECT_EQ(request.error(), kUrlMalformat);
    EXPECT_EQ(request.status(), 0);
    char byte;
    EXPECT_EQ(request.read(&byte, 1), -1);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Refused hosts include the empty one, blanks, user info, a path, a port, a query, a fragment, a
// backslash, CR LF, a bracketed IPv6 literal and a non-ASCII name.
INSTANTIATE_TEST_SUITE_P(Hosts, HttpRefusedHost,
                         testing::Values("", "a b", "user@ADDR", "ADDR/x", "ADDR:PORT", "ADDR?x", "ADDR#x",
                                         "ADDR\\x", "[::1]", "ADDR\r\nX: y", "\xc3\xa4.example"));

TEST_F(HttpRequestTest, NothingListeningFailsToConnect) {
    // Bound but not listening: connections are refused, and no one else takes the port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // A zeroed address has port 0, so bind picks a free loopback port and getsockname reads it
    // back. Without listen, connections to it are refused, and keeping the socket open until the
    // end stops anyone else from taking the port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);

    HttpRequest request;
    EXPECT_FALSE(request.send("127.0.0.1", ntohs(address.sin_port), "x", "KIV", {}));
    EXPECT_EQ(request.error(), kCouldntConnect);
    EXPECT_EQ(request.status(), 0);
    ::close(fd);
}

TEST_F(HttpRequestTest, SilentServerTimesOutWaitingForTheHead) {
    // The server waits 60s before answering. With a 1s idle limit, send must fail with
    // kOperationTimedOut in under 4s, so the idle limit also covers the wait for the head.
    server.setAnswerDelay(60s);
    HttpRequest request(HttpRequest::Timeouts{.connect = 5s, .idle = 1s});
    const auto started = Clock::now();
    EXPECT_FALSE(send(request));

    EXPECT_LT(Clock::now() - started, 4s);
    EXPECT_EQ(request.error(), kOperationTimedOut);
    EXPECT_EQ(request.status(), 0);
}

// A burst before the stall: a speed averaged over several seconds would still look alive.
TEST_F(HttpRequestTest, StalledBodyTimesOut) {
    // 100 KiB arrive, then the server keeps the connection open without sending the other 897600
    // of the 1000000 announced bytes. The read must stop with -1 in under 4s, and the part that
    // came must be intact.
    const QByteArray part(100 * 1024, 'b');
    server.setAnswer(LoopbackHttpServer::answer(200, part, false, {"Content-Length: 1000000"}));
    server.setHoldOpen(true);
    HttpRequest request(HttpRequest::Timeouts{.connect = 5s, .idle = 1s});
    ASSERT_TRUE(send(request));

    const auto started = Clock::now();
    const Body body = readBody(request);
    EXPECT_LT(Clock::now() - started, 4s);
    EXPECT_EQ(body.bytes, part);
    EXPECT_EQ(body.last, -1);
    EXPECT_EQ(request.error(), kOperationTimedOut);
}

// The server is not idle while the caller is busy elsewhere and the body waits for it.
TEST_F(HttpRequestTest, SlowReaderDoesNotTimeOut) {
    const QByteArray sent(1024 * 1024, 's');
    server.setAnswer(LoopbackHttpServer::answer(200, sent));
    HttpRequest request(HttpRequest::Timeouts{.connect = 5s, .idle = 1s});
    ASSERT_TRUE(send(request));

    char first[512];
    ASSERT_EQ(request.read(first, sizeof first), 512);
    // 1200ms is more than the 1s idle limit, yet the body waiting to be read must not count as an
    // idle server. 512 bytes plus the rest must make the full 1 MiB.
    std::this_thread::sleep_for(1200ms);
    const Body rest = readBody(request);
    EXPECT_EQ(rest.last, 0);
    EXPECT_EQ(request.error(), 0);
    EXPECT_EQ(rest.bytes.size() + 512, sent.size());
}

// A server that sends a byte now and then is never idle; only the overall limit ends it.
struct DripCase {
    const char* name;
    // The setDrip count below is the head's size when true and 0 otherwise.
    bool headAtOnce;  // else the head drips too, and no answer head arrives in time
};

class HttpDeadline : public HttpRequestTest, public testing::WithParamInterface<DripCase> {};

TEST_P(HttpDeadline, EndsADrippingAnswer) {
    const DripCase& row = GetParam();
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n";
    server.setAnswer(head + QByteArray(1000, 'd'));
    server.setDrip(50ms, row.headAtOnce ? head.size() : 0);
    // The 50ms drip stays well under the 1s idle limit, so only the 1500ms total limit can end the
    // request. The elapsed time must fall between 1400ms and 3s. If the head drips too, send
    // itself fails; otherwise send succeeds and the body stops partway.
    HttpRequest request(HttpRequest::Timeouts{.connect = 5s, .idle = 1s, .total = 1500ms});
    const auto started = Clock::now();
    const bool sent = send(request);
    EXPECT_EQ(sent, row.headAtOnce);
    const Body body = sent ? readBody(request) : Body{};

    const auto took = Clock::now() - started;
    EXPECT_GE(took, 1400ms);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(request.error(), kOperationTimedOut);
    if (sent) {
        EXPECT_EQ(body.last, -1);
        EXPECT_GT(body.bytes.size(), 0) << "the drip was alive";
        EXPECT_LT(body.bytes.size(), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Drips, HttpDeadline,
                         testing::Values(DripCase{"HeadDrips", false}, DripCase{"BodyDrips", true}),
                         [](const testing::TestParamInfo<DripCase>& info) { return info.param.name; });

// The clock is the whole request's: a caller that takes its time between reads spends it too.
TEST_F(HttpRequestTest, DeadlineRunsWhileTheReaderIsAway) {
    const QByteArray sent(4 * 1024 * 1024, 'r');
    server.setAnswer(LoopbackHttpServer::answer(200, sent));
    // The idle limit is 5s but the total is 1s, so the 1200ms sleep alone overruns the total. The
    // remaining reads must end with -1 and kOperationTimedOut, short of the 4 MiB that was sent.
    HttpRequest request(HttpRequest::Timeouts{.connect = 5s, .idle = 5s, .total = 1s});
    ASSERT_TRUE(send(request));

    char first[512];
    ASSERT_EQ(request.read(first, sizeof first), 512);
    std::this_thread::sleep_for(1200ms);
    const Body rest = readBody(request);
    EXPECT_EQ(rest.last, -1);
    EXPECT_EQ(request.error(), kOperationTimedOut);
    EXPECT_LT(rest.bytes.size() + 512, sent.size());
}

// However long the server goes on, the body ends where its length said.
TEST_F(HttpRequestTest, NothingPastTheAnnouncedLengthIsRead) {
    server.setAnswer(LoopbackHttpServer::answer(200, "0123456789"));
    // The server goes on with 8 MiB of filler after the 10-byte body. Reading must still stop at
    // exactly those 10 bytes, with a final 0 rather than an error.
    server.setFiller(8 * 1024 * 1024);
    HttpRequest request;
    ASSERT_TRUE(send(request));

    const Body body = readBody(request);
    EXPECT_EQ(body.bytes, "0123456789");
    EXPECT_EQ(body.last, 0);
}

TEST_F(HttpRequestTest, TakesTheProxyFromTheEnvironment) {
    LoopbackHttpServer proxy("127.0.0.2");
    proxy.setAnswer(LoopbackHttpServer::answer(200, "proxied"));
    const ScopedEnv httpProxy("http_proxy", "http://127.0.0.2:" + QByteArray::number(proxy.port()));
    const ScopedEnv bypass("no_proxy", server.address());

    HttpRequest viaProxy;
    ASSERT_TRUE(viaProxy.send("update.example", 8080, "a/b", "KIV", {"X-Game: one"}));
    EXPECT_EQ(readBody(viaProxy).bytes, "proxied");
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().first(),
              "GET http://update.example:8080/a/b HTTP/1.1\r\n"
              "Host: update.example:8080\r\n"
              "User-Agent: KIV\r\n"
              "X-Game: one\r\n"
              "\r\n");

    HttpRequest bypassing;
    ASSERT_TRUE(send(bypassing));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(proxy.requests().size(), 1);
}

}  // namespace
