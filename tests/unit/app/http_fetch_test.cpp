/*
 * Runs the fetch functions against a LoopbackHttpServer on the local machine. Its canned answer,
 * drip, hold-open setting and recorded requests let each test set up one server behaviour, then
 * check the HttpResult outcome and libcurl error code that come back. readWith drives the three
 * reading operations through one path, so a row can be checked against all of them alike. The
 * tests cover status handling, size limits, refusals made before any request is sent, file
 * handling at the download path, and deadlines and cancellation that end slow transfers.
 */
#include "HttpFetch.h"
#include "LoopbackHttpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Succeeds only when the file opens and every byte is written; it plants a file before a download
// targets it.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// alike.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using namespace Qt::StringLiterals;

// libcurl's codes, as an HttpResult reports them.
constexpr int kOperationTimedOut = 28;
constexpr int kAbortedByCallback = 42;

// Selects which operation readWith calls.
enum class Reading { Text, ShortText, Download };

// One reading operation on an address, the way the launcher's callers use them.
struct ReadResult {
    bool ok = false;
    QByteArray body;  // the text as UTF-8, or the file's bytes
    HttpOutcome outcome = HttpOutcome::Done;
};

// Text readers fill a QString that is stored back as UTF-8. A download goes into a fresh temporary
// folder, and whatever the file holds afterwards is read back even on failure, so partial bytes
// can be checked. The folder is removed when its case block ends. bufferChars reaches only the two
// text readers.
ReadResult readWith(Reading reading, const QByteArray& address, int bufferChars = 4096) {
    ReadResult result;
    QString text;
    HttpResult detailed;
    switch (reading) {
        case Reading::Text:
            detailed = HttpGetTextResult(QString::fromLatin1(address), text, bufferChars);
            result.body = text.toUtf8();
            break;
        case Reading::ShortText:
            detailed = HttpGetShortTextResult(QString::fromLatin1(address), text, bufferChars);
            result.body = text.toUtf8();
            break;
        case Reading::Download: {
            QTemporaryDir folder;
            const QString path = folder.filePath("body");
            detailed = HttpDownloadFileResult(QString::fromLatin1(address), path);
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                result.body = file.readAll();
            }
            break;
        }
    }
    // ok and outcome come from the detailed result, but its error code is dropped, so tests that
    // need the code call the Result functions directly.
    result.ok = detailed.ok();
    result.outcome = detailed.outcome;
    return result;
}

// Labels each failure message with the operation that produced it; the final return is reached
// only for a value outside the enum.
const char* nameOf(Reading reading) {
    switch (reading) {
        case Reading::Text:
            return "HttpGetText";
        case Reading::ShortText:
            return "HttpGetShortText";
        case Reading::Download:
            return "HttpDownloadFile";
    }
    return "";
}

// One row: a raw server answer, whether every operation should read the body, and the outcome all
// three must report.
struct AnswerCase {
    const char* name;
    QByteArray answer;
    bool read;  // by every reading operation
    HttpOutcome outcome;
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class Answers : public testing::TestWithParam<AnswerCase> {};

// The simulator's client host is on the allowed domains, and so is this server's address.
TEST_P(Answers, EveryReadingOperationTakesThemAlike) {
    // A fresh server serves each row. All three operations fetch the same address with a query,
    // and the body is compared only when the row expects it read.
    const AnswerCase& row = GetParam();
    LoopbackHttpServer server;
    server.setAnswer(row.answer);
    for (Reading reading : {Reading::Text, Reading::ShortText, Reading::Download}) {
        const ReadResult result = readWith(reading, server.url("feed?x=1"));
        EXPECT_EQ(result.ok, row.read) << nameOf(reading);
        EXPECT_EQ(result.outcome, row.outcome) << nameOf(reading);
        if (row.read) {
            EXPECT_EQ(result.body, "{\"status\":1}") << nameOf(reading);
        }
    }
}

// Only 404 fails on its status: 500 and 302 are read like 200, and the redirect is not followed,
// since the body read is this server's. Without a Content-Length, whether the body is chunked or
// ends with the close, every operation fails with NoContentLength even though the whole body
// arrives.
INSTANTIATE_TEST_SUITE_P(
    Statuses, Answers,
    testing::Values(
        AnswerCase{"Ok", LoopbackHttpServer::answer(200, "{\"status\":1}"), true, HttpOutcome::Done},
        AnswerCase{"ServerErrorWithLengthReadAsUsual", LoopbackHttpServer::answer(500, "{\"status\":1}"),
                   true, HttpOutcome::Done},
        AnswerCase{"RedirectIsReadNotFollowed",
                   LoopbackHttpServer::answer(302, "{\"status\":1}", true, {"Location: http://127.0.0.9:1/"}),
                   true, HttpOutcome::Done},
        AnswerCase{"NotFound", LoopbackHttpServer::answer(404, "{\"status\":1}"), false,
                   HttpOutcome::NotFound},
        AnswerCase{"ChunkedWithoutLength",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                   "c\r\n{\"status\":1}\r\n0\r\n\r\n",
                   false, HttpOutcome::NoContentLength},
        AnswerCase{"ClosedWithoutLength", LoopbackHttpServer::answer(200, "{\"status\":1}", false), false,
                   HttpOutcome::NoContentLength}));

// The header announces 100 bytes, but only 10 arrive before the close. Both text readers fail,
// while the download reports ShortBody and still leaves those 10 bytes in its file.
TEST(HttpFetch, ShortBodyFailsAndADownloadKeepsWhatCame) {
    LoopbackHttpServer server;
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789");
    EXPECT_FALSE(readWith(Reading::Text, server.url("x")).ok);
    EXPECT_FALSE(readWith(Reading::ShortText, server.url("x")).ok);
    const ReadResult download = readWith(Reading::Download, server.url("x"));
    EXPECT_FALSE(download.ok);
    EXPECT_EQ(download.outcome, HttpOutcome::ShortBody);
    EXPECT_EQ(download.body, "0123456789");
}

// The request line keeps path and query byte for byte, percent escapes included. The checks also
// pin the exact User-Agent, an Accept-Language value ending in a space before its CRLF with the
// form Content-Type right after it, and the absence of any Accept header.
TEST(HttpFetch, SendsTheAgentAndTheHeadersByteForByte) {
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(200, "ok"));
    ASSERT_TRUE(HttpSendGet(QString::fromLatin1(server.url("login.htm?uid=a%20b&index=1"))));
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray request = server.requests().first();
    EXPECT_TRUE(request.startsWith("GET /login.htm?uid=a%20b&index=1 HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: KIV\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains(
        "\r\nAccept-Language: zh-cn \r\nContent-Type: application/x-www-form-urlencoded\r\n"))
        << request.toStdString();
    EXPECT_FALSE(request.contains("Accept:")) << request.toStdString();
}

TEST(HttpFetch, SchemeCheckedOperationsTakeCapitalsAndRefuseOtherSchemes) {
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(200, "text"));
    // Only the scheme's letters change, so the capitalized address still reaches the same server.
    const QString capitals = QString::fromLatin1(server.url("x")).replace("http://", "HTTP://");
    QString text;
    EXPECT_TRUE(HttpGetText(capitals, text, 100));
    EXPECT_EQ(text, "text");
    EXPECT_TRUE(HttpSendGet(capitals));
    const QString secure = QString::fromLatin1(server.url("x")).replace("http://", "https://");
    EXPECT_FALSE(HttpGetText(secure, text, 100));
    EXPECT_FALSE(HttpSendGet(secure));
    EXPECT_EQ(HttpSendGetResult(secure).outcome, HttpOutcome::AddressRefused);
    // Two requests means only the two capital-scheme calls reached the server; the three https
    // calls were refused before connecting.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(HttpFetch, DomainCheckedOperationsLookAtTheHostOnly) {
    // 127.0.0.5 is not one of the publisher's domains, whatever the address names after it.
    LoopbackHttpServer server("127.0.0.5");
    server.setAnswer(LoopbackHttpServer::answer(200, "img"));
    // Neither the plain address nor one naming an allowed host in its query gets through. The
    // empty request list at the end shows the refusal happens before any connection.
    for (const QByteArray& address : {server.url("a.png"), server.url("a.png?ref=127.0.0.2")}) {
        EXPECT_EQ(readWith(Reading::Download, address).outcome, HttpOutcome::AddressRefused)
            << address.toStdString();
        EXPECT_EQ(readWith(Reading::ShortText, address).outcome, HttpOutcome::AddressRefused)
            << address.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// bufferChars is the caller's text buffer in characters; downloads ignore it, so their rows pass
// 0.
struct SizeCase {
    const char* name;
    Reading reading;
    qsizetype bodyBytes;
    int bufferChars;
    bool read;
};

void PrintTo(const SizeCase& row, std::ostream* out) {
    *out << row.name;
}

class BufferLimits : public testing::TestWithParam<SizeCase> {};

TEST_P(BufferLimits, TextsMustFitWithTheirTerminator) {
    // On failure the expected body is empty: no text for the readers, and no bytes left in the
    // download's file.
    const SizeCase& row = GetParam();
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(200, QByteArray(row.bodyBytes, 'a')));
    const ReadResult result = readWith(row.reading, server.url("x"), row.bufferChars);
    EXPECT_EQ(result.ok, row.read);
    EXPECT_EQ(result.body.size(), row.read ? row.bodyBytes : 0);
}

// A short text must leave room for a terminator, so 1023 bytes fit a 1024-character buffer but
// 1024 do not. Plain text also passes through a 4096-byte staging area: 4096 bytes fit a
// 4097-character buffer, but 4097 bytes fail even with a buffer of 100000. Downloads are capped by
// kImageLimits.maxBytes instead. Exactly that many bytes succeed and one more fails, while 3 MiB,
// far past the staging area, succeeds.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BufferLimits,
    testing::Values(SizeCase{"ShortTextJustFits", Reading::ShortText, 1023, 1024, true},
                    SizeCase{"ShortTextAsLongAsTheBuffer", Reading::ShortText, 1024, 1024, false},
                    SizeCase{"TextFillsTheStagingArea", Reading::Text, 4096, 4097, true},
                    SizeCase{"TextLeavesNoRoomForTheTerminator", Reading::Text, 4096, 4096, false},
                    SizeCase{"TextOverTheStagingArea", Reading::Text, 4097, 100000, false},
                    SizeCase{"TextLongerThanTheBuffer", Reading::Text, 200, 100, false},
                    SizeCase{"DownloadTakesMoreThanAText", Reading::Download, 3 * 1024 * 1024, 0, true},
                    SizeCase{"DownloadAtTheImageCap", Reading::Download,
                             static_cast<qsizetype>(kImageLimits.maxBytes), 0, true},
                    SizeCase{"DownloadOverTheImageCap", Reading::Download,
                             static_cast<qsizetype>(kImageLimits.maxBytes) + 1, 0, false}));

TEST(HttpFetch, TextsAreDecodedFromTheirCodePages) {
    LoopbackHttpServer server;
    // The trailing 0xff byte cannot be decoded and comes back as U+FFFD, while the characters
    // before it come through unchanged.
    server.setAnswer(LoopbackHttpServer::answer(200, "新服\xff"));
    QString text;
    ASSERT_TRUE(HttpGetText(QString::fromLatin1(server.url("x")), text, 100));
    EXPECT_EQ(text, u"新服\ufffd"_s);

    // The players' ANSI code page is GBK: "中文" in its two-byte form.
    server.setAnswer(LoopbackHttpServer::answer(200, "\xd6\xd0\xce\xc4"));
    ASSERT_TRUE(HttpGetShortText(QString::fromLatin1(server.url("x")), text, 100));
    EXPECT_EQ(text, u"中文"_s);
}

// A 404 fails the download without touching the file, so the existing file keeps its old bytes
// rather than being truncated.
TEST(HttpFetch, FailedStatusesLeaveAnExistingFileAlone) {
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(404, "missing"));
    QTemporaryDir folder;
    const QString path = folder.filePath("kept.png");
    ASSERT_TRUE(writeBytes(path, "old"));
    EXPECT_FALSE(HttpDownloadFile(QString::fromLatin1(server.url("kept.png")), path));
    EXPECT_EQ(readBytes(path), "old");
}

// Never written through: whatever the link points at keeps its bytes.
TEST(HttpFetch, DownloadDoesNotFollowALinkAtItsPath) {
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(200, "img"));
    QTemporaryDir folder;
    const QString victim = folder.filePath("victim");
    ASSERT_TRUE(writeBytes(victim, "victim"));
    const QString path = folder.filePath("b.png");
    // QFile::link makes path a symbolic link to victim, so any write through path would change
    // victim's bytes.
    ASSERT_TRUE(QFile::link(victim, path));

    EXPECT_EQ(HttpDownloadFileResult(QString::fromLatin1(server.url("b.png")), path).outcome,
              HttpOutcome::FileNotWritable);
    EXPECT_EQ(readBytes(victim), "victim");
}

// Missing parent folders are not created, so the file cannot be opened and the outcome is
// FileNotWritable.
TEST(HttpFetch, UnwritableFileFailsTheDownload) {
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(200, "img"));
    QTemporaryDir folder;
    EXPECT_EQ(
        HttpDownloadFileResult(QString::fromLatin1(server.url("x")), folder.filePath("no/such/folder/x"))
            .outcome,
        HttpOutcome::FileNotWritable);
}

TEST(HttpFetch, NoServerIsAFailedSendWithItsError) {
    quint16 closedPort = 0;
    {
        // The server lives only inside this block, so its port is closed again by the time the
        // requests are made.
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    const QString address = u"http://127.0.0.1:%1/x"_s.arg(closedPort);
    const HttpResult sent = HttpSendGetResult(address);
    EXPECT_EQ(sent.outcome, HttpOutcome::SendFailed);
    // A nonzero error shows the libcurl code of the failed connection travels with SendFailed, for
    // the send and the text fetch alike.
    EXPECT_NE(sent.error, 0);
    QString text;
    const HttpResult fetched = HttpGetTextResult(address, text, 100);
    EXPECT_EQ(fetched.outcome, HttpOutcome::SendFailed);
    EXPECT_NE(fetched.error, 0);
}

// A server that sends a byte now and then is never idle; the feed must still not hold the start.
TEST(HttpFetch, DrippingTextEndsAtItsDeadline) {
    // At one byte every 10 ms, the 4000-byte body would take about 40 seconds. Ending in under 12
    // seconds with ShortBody and the timeout code shows a deadline cut it short. The
    // 4097-character buffer holds the whole body, so size is not what fails it.
    LoopbackHttpServer server;
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\nConnection: close\r\n\r\n";
    server.setAnswer(head + QByteArray(4000, 'd'));
    server.setDrip(std::chrono::milliseconds(10), head.size());
    QString text;
    const auto started = std::chrono::steady_clock::now();
    const HttpResult fetched = HttpGetTextResult(QString::fromLatin1(server.url("feed")), text, 4097);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(12));
    EXPECT_EQ(fetched.outcome, HttpOutcome::ShortBody);
    EXPECT_EQ(fetched.error, kOperationTimedOut);
}

// A configuration is a few lines: one the size of a film is refused on its announced length,
// before any of it is read or stored.
TEST(HttpFetch, OversizedFileIsRefusedAtOnce) {
    // The announced length is 200 × 1024 × 1024 = 209,715,200 bytes.
    constexpr quint64 kHuge = 200ull * 1024 * 1024;
    LoopbackHttpServer server;
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kHuge) +
                     "\r\nConnection: close\r\n\r\n");
    server.setFiller(kHuge);
    QTemporaryDir folder;
    const QString path = folder.filePath("Configvek.htm");
    const auto started = std::chrono::steady_clock::now();
    const HttpResult fetched =
        HttpFetchWithoutDomainCheck(QString::fromLatin1(server.url("update/Configvek.htm")), path);
    // Finishing within 2 seconds and leaving no file at path shows the refusal came from the
    // header alone.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(fetched.outcome, HttpOutcome::TooLarge);
    EXPECT_FALSE(QFile::exists(path));
    // The server takes the next connection once the client has hung up on the first; what got
    // out by then is what the buffers held.
    server.setAnswer(LoopbackHttpServer::answer(200, {}));
    EXPECT_TRUE(HttpSendGet(QString::fromLatin1(server.url("x"))));
    ASSERT_FALSE(server.bytesSent().isEmpty());
    // kHuge / 4 is 52,428,800 bytes, so far less than the announced body went out before the
    // connection ended.
    EXPECT_LT(server.bytesSent().first(), kHuge / 4);
}

// The updater picks its own limits for the package; the announced length is judged against them
// before any of the body is read.
struct LimitCase {
    const char* name;
    QByteArray length;  // as announced
    HttpLimits limits;
    std::optional<HttpOutcome> refused;
};

void PrintTo(const LimitCase& row, std::ostream* out) {
    *out << row.name;
}

class CallerLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(CallerLimits, JudgeTheAnnouncedLength) {
    const LimitCase& row = GetParam();
    LoopbackHttpServer server;
    // The server holds the connection open after "first bytes", so returning within 2 seconds
    // shows OpenHttpBody decides on the header without waiting for the body.
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: " + row.length + "\r\n\r\nfirst bytes");
    server.setHoldOpen(true);
    const auto started = std::chrono::steady_clock::now();
    const HttpOpenedBody opened = OpenHttpBody(QString::fromLatin1(server.url("p.zip")), nullptr, row.limits);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(opened.body.has_value(), !row.refused);
    if (opened.body) {
        EXPECT_EQ(opened.body->length, row.length.toULongLong());
        EXPECT_TRUE(opened.result.ok());
    } else {
        EXPECT_EQ(opened.result.outcome, *row.refused);
    }
}

// A length equal to the cap opens, and one byte more is TooLarge. Under kLargeBodyLimits,
// 4294967295 (2^32 − 1) is the largest length accepted, and 4294967296 (2^32) counts as having no
// usable Content-Length. A zero deadline still lets the body open.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CallerLimits,
    testing::Values(LimitCase{"AtTheCap", "1000", {std::chrono::seconds(5), 1000}, std::nullopt},
                    LimitCase{"OverTheCap", "1001", {std::chrono::seconds(5), 1000}, HttpOutcome::TooLarge},
                    LimitCase{"LargestTheWireAllows", "4294967295", kLargeBodyLimits, std::nullopt},
                    LimitCase{"PastWhatTheWireAllows", "4294967296", kLargeBodyLimits,
                              HttpOutcome::NoContentLength},
                    LimitCase{"NoDeadline", "1000", {std::chrono::milliseconds(0), 1000}, std::nullopt}));

// The deadline the caller chose holds on through the reading of the body.
TEST(HttpFetch, CallersDeadlineEndsADrippingBody) {
    // At 1000 bytes and one every 20 ms the body would take about 20 seconds. The 1-second
    // deadline given to OpenHttpBody ends WriteHttpBody early, so fewer than 1000 bytes are
    // written and the request reports the timeout code.
    LoopbackHttpServer server;
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n";
    server.setAnswer(head + QByteArray(1000, 'd'));
    server.setDrip(std::chrono::milliseconds(20), head.size());
    const auto started = std::chrono::steady_clock::now();
    HttpOpenedBody opened =
        OpenHttpBody(QString::fromLatin1(server.url("p.zip")), nullptr, {std::chrono::seconds(1), 1000});
    ASSERT_TRUE(opened.body);
    // body refers into opened, so opened must outlive every use of body->request below.
    const std::optional<HttpBody>& body = opened.body;
    QTemporaryDir folder;
    QFile file(folder.filePath("p.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::optional<quint64> written = WriteHttpBody(*body->request, file, 1024);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    // WriteHttpBody still returns the count it wrote when the transfer is cut short; only then are
    // the count and error checked.
    ASSERT_TRUE(written);
    EXPECT_LT(*written, 1000u);
    EXPECT_EQ(body->request->error(), kOperationTimedOut);
}

TEST(HttpFetch, CancelEndsAStalledDownload) {
    LoopbackHttpServer server;
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nfirst bytes");
    server.setHoldOpen(true);
    QTemporaryDir folder;
    // The flag is shared with the canceller thread, hence atomic. The thread sets it after 300 ms,
    // while the server is holding the download stalled.
    std::atomic<bool> cancel = false;
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    const HttpResult downloaded =
        HttpDownloadFileResult(QString::fromLatin1(server.url("p.zip.sig")), folder.filePath("sig"), &cancel);
    // Joined before the checks so the thread finishes before cancel leaves scope; destroying a
    // joinable std::thread would end the program.
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(downloaded.outcome, HttpOutcome::ShortBody);
    // Error 42 with ShortBody shows the cancel flag, not a deadline, aborted the transfer.
    EXPECT_EQ(downloaded.error, kAbortedByCallback);
}

}  // namespace
