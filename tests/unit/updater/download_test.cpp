/*
 * Runs DownloadPackage against a loopback HTTP server whose answers come from a PackageServer; the
 * responder and the test's changes both take the fixture's mutex before touching it. Each test
 * publishes a package with a manifest signed by a fresh key, may alter the server, runs
 * download(), then checks the file at zipPath(), its manifest and resume-state siblings, and the
 * request heads the server logged. Parameterised suites cover resumed transfers, refused manifests
 * and answers, and where PreparePackagePath places the package in a home.
 */
#include "LoopbackHttpServer.h"
#include "PackageDownload.h"
#include "PackageManifest.h"
#include "Signing.h"
#include "TempHome.h"
#include "TestPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Each case pairs bytes received and length with the expected position: 10 of 1000 gives 1 and 999
// of 1000 rounds down to 99; below a hundred bytes the count is scaled, so 25 of 50 gives 50 and 1
// of 3 gives 33; a zero length gives 0.
TEST(DownloadPosition, ByHundredthsOfTheLengthOrScaledBelowAHundredBytes) {
    struct {
        quint64 received, length;
        int position;
    } const cases[] = {{0, 1000, 0},  {10, 1000, 1}, {999, 1000, 99}, {1000, 1000, 100}, {25, 50, 50},
                       {50, 50, 100}, {1, 3, 33},    {149, 150, 149}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadPosition(c.received, c.length), c.position) << c.received << " of " << c.length;
    }
}

constexpr qint32 kAnnounced = 30001004;

// The request line's target and a header's value, from a request head.
QByteArray TargetOf(const QByteArray& head) {
    // The target is the second space-separated word of the request line, so "GET /p.zip HTTP/1.1"
    // gives /p.zip; value(1) yields an empty array for a head with no space instead of failing.
    return head.split(' ').value(1);
}

QByteArray HeaderOf(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
        // Header names match whatever their case; only the first matching line counts, and
        // trimmed() drops the spaces after the colon and the trailing \r.
        if (line.toLower().startsWith(name.toLower() + ':')) {
            return line.mid(name.size() + 1).trimmed();
        }
    }
    return {};
}

// A publisher's server for the package and its manifest, as the tests set it up: it answers
// ranges and If-Range as a real server does, or cuts the package short, or misbehaves otherwise.
struct PackageServer {
    QByteArray package;
    QByteArray manifest;
    // Sent as the ETag of every package answer and compared with If-Range; clearing it leaves the
    // package with no validator at all.
    QByteArray etag = "\"v1\"";
    // When false, a Range request is answered with the whole file and status 200.
    bool honoursRanges = true;
    // The next package answer stops after this many bytes of the file (0: none does).
    qsizetype cutAt = 0;
    // Answers for the package from the next request on, instead of the file.
    QByteArray packageAnswer;

    // Serves the manifest and the package at fixed targets and 404 for anything else; while
    // packageAnswer is set, it replaces every package answer.
    QByteArray answer(const QByteArray& head) {
        const QByteArray target = TargetOf(head);
        if (target == "/p.zip.manifest") {
            return LoopbackHttpServer::answer(200, manifest);
        }
        if (target != "/p.zip") {
            return LoopbackHttpServer::answer(404, "not found");
        }
        if (!packageAnswer.isEmpty()) {
            return packageAnswer;
        }
        const QList<QByteArray> validators =
            etag.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{"ETag: " + etag};
        qsizetype from = 0;
        const QByteArray range = HeaderOf(head, "Range");
        const QByteArray ifRange = HeaderOf(head, "If-Range");
        // A range is honoured only when If-Range is absent or equals the current ETag, so after
        // the ETag changes the whole file comes again. For "bytes=153602-" mid(6) leaves "153602-"
        // and chopped(1) drops the dash; only open-ended ranges of that form are read.
        if (honoursRanges && range.startsWith("bytes=") && (ifRange.isEmpty() || ifRange == etag)) {
            from = range.mid(6).chopped(1).toLongLong();
        }
        QByteArray body = package.mid(from);
        // A zero start gives 200 with the whole file; resuming at 153602 of the 307204-byte
        // default package gives 206 with "Content-Range: bytes 153602-307203/307204".
        QByteArray bytes =
            from > 0 ? LoopbackHttpServer::answer(
                           206, body, true,
                           validators + QList<QByteArray>{"Content-Range: bytes " + QByteArray::number(from) +
                                                          "-" + QByteArray::number(package.size() - 1) + "/" +
                                                          QByteArray::number(package.size())})
                     : LoopbackHttpServer::answer(200, body, true, validators);
        // cutAt counts bytes of the whole file, so dropping package.size() - cutAt bytes from the
        // end leaves the body ending at cutAt whatever its start. The check against from applies
        // the cut only when it falls after the answer's start, and clearing it makes it happen
        // once.
        if (cutAt > from) {
            // The length as announced, fewer bytes, then the connection closes.
            bytes.chop(package.size() - cutAt);
            cutAt = 0;
        }
        return bytes;
    }
};

// Each test gets its own temporary home, a fresh key pair and a server answering from m_publisher;
// download() runs the real DownloadPackage and records every position it reports.
class PackageDownload : public testing::Test {
public:
    void SetUp() override {
        m_keys = GenerateSigningKeyPair();
        // The default package is 4 leading bytes then 300 KiB, 307204 bytes in all, signed as
        // bringing kAnnounced.
        publish(QByteArray("PK\x03\x04", 4) + QByteArray(300 * 1024, 'p'), kAnnounced);
        // The responder takes the mutex because a test may change m_publisher through server() or
        // publish() while the server answers.
        m_server.setResponder([this](const QByteArray& head) {
            std::lock_guard lock(m_mutex);
            return m_publisher.answer(head);
        });
    }

    // The publisher's package and its manifest, signed as bringing `version`.
    void publish(const QByteArray& package, qint32 version) {
        // The manifest is signed from a file on disk, so the package is written first, under a
        // name other than zipPath() so the download's own place stays empty.
        const QString file = m_home.filePath("published.zip");
        WriteFile(file, package);
        std::lock_guard lock(m_mutex);
        m_publisher.package = package;
        m_publisher.manifest = SignedManifestOf(file, version, m_keys.privateKeyHex);
    }
    // Runs change on the publisher under the mutex, so a test alters the server's behaviour
    // without racing the responder.
    template <class Change>
    void server(const Change& change) {
        std::lock_guard lock(m_mutex);
        change(m_publisher);
    }

protected:
    QString zipPath() const { return m_home.filePath("vek_Upd_30001004.zip"); }
    QString address() const { return QString::fromLatin1(m_server.url("p.zip")); }

    // By default the installed version is one below the announced one, so the package is wanted;
    // the refusal cases pass other versions.
    DownloadFailure download(std::optional<qint32> installed = kAnnounced - 1) {
        DownloadRequest request;
        request.address = address();
        request.zipPath = zipPath();
        request.publicKeyHex = m_keys.publicKeyHex;
        request.announcedVersion = kAnnounced;
        request.installedVersion = [installed] { return installed; };
        request.position = [this](int position) { m_positions << position; };
        return DownloadPackage(request, m_cancel);
    }

    // The request heads for the package, in order.
    QList<QByteArray> packageRequests() const {
        QList<QByteArray> requests = m_server.requests();
        // Drops the manifest requests from the server's log, leaving only those for the package,
        // oldest first.
        requests.removeIf([](const QByteArray& head) { return TargetOf(head) != "/p.zip"; });
        return requests;
    }

    TempHome m_home;
    SigningKeyPair m_keys;
    // Guards m_publisher between the responder and the test body.
    std::mutex m_mutex;
    PackageServer m_publisher;
    // Declared after m_publisher and m_mutex, so it is destroyed before the state its responder
    // reads.
    LoopbackHttpServer m_server;
    // Passed to every DownloadPackage call; only the cancel test sets it, from another thread.
    std::atomic<bool> m_cancel = false;
    QList<int> m_positions;
};

TEST_F(PackageDownload, FetchesTheManifestFirstThenThePackageMovingTheBarOnlyOnChanges) {
    ASSERT_EQ(download(), DownloadFailure::None);
    EXPECT_EQ(ReadFile(zipPath()), m_publisher.package);
    EXPECT_EQ(ReadFile(ManifestPathFor(zipPath())), m_publisher.manifest);
    // Only the player may read what is about to be installed.
    EXPECT_EQ(ModeOf(zipPath()), 0600u);
    // Exactly two requests: the manifest first, then one package request without Range, since
    // nothing of the package was on disk yet.
    ASSERT_EQ(m_server.requests().size(), 2);
    EXPECT_TRUE(m_server.requests().at(0).startsWith("GET /p.zip.manifest HTTP/1.1\r\n"));
    EXPECT_FALSE(m_server.requests().at(1).contains("Range:"));
    QList<int> eachOnce;
    // Every position from 0 to 100 must be reported once and in order, which comparing against
    // this full list enforces.
    for (int position = 0; position <= 100; ++position) {
        eachOnce << position;
    }
    EXPECT_EQ(m_positions, eachOnce);
}

struct CutCase {
    const char* name;
    int percent;
};

void PrintTo(const CutCase& row, std::ostream* out) {
    *out << row.name;
}

class PackageCutShort : public PackageDownload, public testing::WithParamInterface<CutCase> {};

TEST_P(PackageCutShort, IsContinuedWithTheRestOnly) {
    // With the 307204-byte default package, 30 percent cuts at 92161 bytes and 60 percent at
    // 184322.
    const qsizetype cut = m_publisher.package.size() * GetParam().percent / 100;
    server([&](PackageServer& s) { s.cutAt = cut; });

    // One download() call succeeds despite the cut, so the continuation happens within a single
    // run.
    ASSERT_EQ(download(), DownloadFailure::None);

    EXPECT_EQ(ReadFile(zipPath()), m_publisher.package);
    const QList<QByteArray> requests = packageRequests();
    ASSERT_EQ(requests.size(), 2);
    // The second package request resumes exactly where the cut stopped, and If-Range carries the
    // ETag so the server can answer with the whole file if it changed.
    EXPECT_EQ(HeaderOf(requests[1], "Range"), "bytes=" + QByteArray::number(cut) + "-");
    EXPECT_EQ(HeaderOf(requests[1], "If-Range"), m_publisher.etag);
}

INSTANTIATE_TEST_SUITE_P(Cuts, PackageCutShort,
                         testing::Values(CutCase{"AtThirtyPercent", 30}, CutCase{"AtSixtyPercent", 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the server does with a request for the rest, and whether the rest alone is asked for.
struct ContinuationCase {
    const char* name;
    std::function<void(PackageDownload&)> change;  // after the cut, before the next run
    // Whether the first package request of the second run carries a Range header.
    bool rangeAsked;
};

void PrintTo(const ContinuationCase& row, std::ostream* out) {
    *out << row.name;
}

class PackageContinuation : public PackageDownload, public testing::WithParamInterface<ContinuationCase> {};

// One run gets part of the package and then only server errors; the next run finishes it.
TEST_P(PackageContinuation, EndsWithThePublishersWholePackage) {
    const qsizetype cut = m_publisher.package.size() / 2;
    // A cut, then a dead line: the run ends with half the package.
    server([&](PackageServer& s) { s.cutAt = cut; });
    // This responder lets the cut answer through once, then answers every later package request
    // with 503, so the first run ends as Transfer with half the package left on disk.
    m_server.setResponder([this](const QByteArray& head) {
        std::lock_guard lock(m_mutex);
        // Read before answer(), because answer() clears cutAt once it has cut.
        const bool cutting = m_publisher.cutAt > 0;
        const QByteArray bytes = m_publisher.answer(head);
        return TargetOf(head) == "/p.zip" && !cutting ? LoopbackHttpServer::answer(503, "busy") : bytes;
    });
    ASSERT_EQ(download(), DownloadFailure::Transfer);
    EXPECT_EQ(ReadFile(zipPath()), m_publisher.package.left(cut));
    // Back to the plain responder before the case's change, so the second run meets only what the
    // case sets up.
    m_server.setResponder([this](const QByteArray& head) {
        std::lock_guard lock(m_mutex);
        return m_publisher.answer(head);
    });
    GetParam().change(*this);
    // Requests so far are counted so the check below looks only at the second run's first package
    // request.
    const qsizetype asked = packageRequests().size();

    ASSERT_EQ(download(), DownloadFailure::None);

    EXPECT_EQ(ReadFile(zipPath()), m_publisher.package);
    EXPECT_EQ(packageRequests().mid(asked).first().contains("Range:"), GetParam().rangeAsked);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PackageContinuation,
    testing::Values(
        ContinuationCase{"SameFile", [](PackageDownload&) {}, true},
        // The server sends it all again: it is written from the start, not after the part.
        ContinuationCase{
            "RangesIgnored",
            [](PackageDownload& t) { t.server([](PackageServer& s) { s.honoursRanges = false; }); }, true},
        // The file changed under the same address: If-Range no longer matches, all of it comes.
        ContinuationCase{"ValidatorChanged",
                         [](PackageDownload& t) { t.server([](PackageServer& s) { s.etag = "\"v2\""; }); },
                         true},
        // Another package was published: nothing of the old part is asked for.
        ContinuationCase{"AnotherPackage",
                         [](PackageDownload& t) {
                             // A 204804-byte package with a new manifest; the client asks for it
                             // whole rather than resuming the old part.
                             t.publish(QByteArray("PK\x03\x04", 4) + QByteArray(200 * 1024, 'q'), kAnnounced);
                         },
                         false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageDownload, PartWithoutAValidatorIsNotKept) {
    server([&](PackageServer& s) {
        s.etag.clear();
        // Half the package arrives with no ETag, so nothing could validate a later range: the part
        // and the resume state are both gone and only one package request is made.
        s.cutAt = s.package.size() / 2;
    });
    EXPECT_EQ(download(), DownloadFailure::Transfer);
    EXPECT_FALSE(QFile::exists(zipPath()));
    EXPECT_FALSE(QFile::exists(ResumeStatePathFor(zipPath())));
    EXPECT_EQ(packageRequests().size(), 1) << "without a validator nothing can be asked for the rest";
}

TEST_F(PackageDownload, PackageHereWholeIsNotFetchedAgain) {
    ASSERT_EQ(download(), DownloadFailure::None);
    ASSERT_EQ(download(), DownloadFailure::None);
    // The second run finds the whole package and its manifest in place and sends no further
    // package request.
    EXPECT_EQ(packageRequests().size(), 1);
    EXPECT_EQ(ReadFile(zipPath()), m_publisher.package);
}

// Manifests and answers that are refused before or instead of the package.
struct RefusalCase {
    const char* name;
    std::function<void(PackageDownload&)> prepare;
    std::optional<qint32> installed;
    DownloadFailure failure;
    // Whether any package request reached the server; a refusal decided from the manifest asks
    // nothing of the package.
    bool packageAsked;
};

void PrintTo(const RefusalCase& row, std::ostream* out) {
    *out << row.name;
}

class PackageRefusal : public PackageDownload, public testing::WithParamInterface<RefusalCase> {};

// Every refusal leaves no package, manifest or resume state at zipPath(), whether or not the
// package was requested.
TEST_P(PackageRefusal, LeavesNothing) {
    GetParam().prepare(*this);
    EXPECT_EQ(download(GetParam().installed), GetParam().failure);
    EXPECT_EQ(!packageRequests().isEmpty(), GetParam().packageAsked);
    EXPECT_FALSE(QFile::exists(zipPath()));
    EXPECT_FALSE(QFile::exists(ManifestPathFor(zipPath())));
    EXPECT_FALSE(QFile::exists(ResumeStatePathFor(zipPath())));
}

// A second, 1004-byte package, which one refusal case publishes as an older version.
const QByteArray kOtherPackage = QByteArray("PK\x03\x04", 4) + QByteArray(1000, 'o');

INSTANTIATE_TEST_SUITE_P(
    Answers, PackageRefusal,
    testing::Values(RefusalCase{"ManifestSignedWithAnotherKey",
                                [](PackageDownload& t) {
                                    t.server([](PackageServer& s) {
                                        // Signed over the same package bytes but with a key from a
                                        // new pair, so only the signature is wrong; the temporary
                                        // folder goes away when the lambda ends.
                                        QTemporaryDir dir;
                                        WriteFile(dir.filePath("p.zip"), s.package);
                                        s.manifest = SignedManifestOf(dir.filePath("p.zip"), kAnnounced,
                                                                      GenerateSigningKeyPair().privateKeyHex);
                                    });
                                },
                                kAnnounced - 1, DownloadFailure::Manifest, false},
                    RefusalCase{
                        "NoManifest",
                        [](PackageDownload& t) { t.server([](PackageServer& s) { s.manifest.clear(); }); },
                        kAnnounced - 1, DownloadFailure::Manifest, false},
                    // A genuine older package announced as the newer version.
                    RefusalCase{"OlderPackageAnnouncedAsNewer",
                                [](PackageDownload& t) { t.publish(kOtherPackage, kAnnounced - 2); },
                                kAnnounced - 1, DownloadFailure::Version, false},
                    RefusalCase{"AnnouncedVersionAlreadyInstalled", [](PackageDownload&) {}, kAnnounced,
                                DownloadFailure::Version, false},
                    RefusalCase{"ServerOffersAnotherLength",
                                [](PackageDownload& t) {
                                    t.server([](PackageServer& s) {
                                        // Four bytes more than the manifest describes: the package
                                        // is requested, then refused as Package.
                                        s.packageAnswer = LoopbackHttpServer::answer(200, s.package + "more");
                                    });
                                },
                                kAnnounced - 1, DownloadFailure::Package, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageDownload, NoLengthOrNotFoundIsATransferFailureLeavingNothing) {
    for (const QByteArray& answer :
         {LoopbackHttpServer::answer(200, "zip", false), LoopbackHttpServer::answer(404, "zip")}) {
        server([&](PackageServer& s) { s.packageAnswer = answer; });
        EXPECT_EQ(download(), DownloadFailure::Transfer) << answer.toStdString();
        EXPECT_FALSE(QFile::exists(zipPath())) << answer.toStdString();
    }
}

TEST_F(PackageDownload, RedirectsAreFollowedWithinThePublishersDomains) {
    // Another allowed host of the publisher's, as a CDN would be.
    LoopbackHttpServer cdn("127.0.0.2");
    cdn.setResponder([this](const QByteArray& head) {
        std::lock_guard lock(m_mutex);
        return TargetOf(head) == "/cdn/p.zip" ? LoopbackHttpServer::answer(200, m_publisher.package)
                                              : QByteArray();
    });
    server([&](PackageServer& s) {
        // Every package request is redirected with 302 to the second server; the download succeeds
        // only by following it, and that server sees exactly one request.
        s.packageAnswer = LoopbackHttpServer::answer(302, {}, true, {"Location: " + cdn.url("cdn/p.zip")});
    });
    ASSERT_EQ(download(), DownloadFailure::None);
    EXPECT_EQ(ReadFile(zipPath()), m_publisher.package);
    EXPECT_EQ(cdn.requests().size(), 1);
}

TEST_F(PackageDownload, RedirectOffThePublishersDomainsIsNeverFollowed) {
    LoopbackHttpServer elsewhere("127.0.0.5");
    elsewhere.setAnswer(LoopbackHttpServer::answer(200, "zip"));
    for (const QByteArray& location : {elsewhere.url("p.zip"), "https://127.0.0.2/p.zip"_ba}) {
        server([&](PackageServer& s) {
            s.packageAnswer = LoopbackHttpServer::answer(301, {}, true, {"Location: " + location});
        });
        EXPECT_EQ(download(), DownloadFailure::Transfer) << location.toStdString();
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(zipPath()));
}

TEST_F(PackageDownload, RedirectLoopEnds) {
    server([&](PackageServer& s) {
        s.packageAnswer = LoopbackHttpServer::answer(302, {}, true, {"Location: /p.zip"});
    });
    EXPECT_EQ(download(), DownloadFailure::Transfer);
    // A redirect to itself must stop after a few hops: at most six package requests reach the
    // server.
    EXPECT_LE(packageRequests().size(), 6);
}

TEST_F(PackageDownload, AddressOffThePublishersDomainIsNeverRequested) {
    LoopbackHttpServer server("127.0.0.5");
    server.setAnswer(LoopbackHttpServer::answer(200, "zip"));
    DownloadRequest request;
    request.address = QString::fromLatin1(server.url("p.zip"));
    request.zipPath = zipPath();
    request.publicKeyHex = m_keys.publicKeyHex;
    request.announcedVersion = kAnnounced;
    // The address itself is refused before any connection, as Address rather than Transfer.
    EXPECT_EQ(DownloadPackage(request, m_cancel), DownloadFailure::Address);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(zipPath()));
}

TEST_F(PackageDownload, CancelEndsAStalledDownloadAtOnceKeepingWhatCame) {
    LoopbackHttpServer stalled;
    stalled.setResponder([this](const QByteArray& head) {
        std::lock_guard lock(m_mutex);
        // The manifest answers in full; the package answer announces the whole length but sends
        // only its first 5000 bytes.
        return TargetOf(head) == "/p.zip.manifest" ? LoopbackHttpServer::answer(200, m_publisher.manifest)
                                                   : "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: " +
                                                         QByteArray::number(m_publisher.package.size()) +
                                                         "\r\n\r\n" + m_publisher.package.left(5000);
    });
    stalled.setHoldOpen(true);
    // Cancel is raised from another thread after 500 ms, while DownloadPackage is still waiting on
    // the stalled transfer.
    std::thread canceller([this] {
        std::this_thread::sleep_for(500ms);
        m_cancel = true;
    });
    DownloadRequest request;
    request.address = QString::fromLatin1(stalled.url("p.zip"));
    request.zipPath = zipPath();
    request.publicKeyHex = m_keys.publicKeyHex;
    request.announcedVersion = kAnnounced;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(DownloadPackage(request, m_cancel), DownloadFailure::Cancelled);
    canceller.join();
    // The return must come within five seconds; the 5000 bytes received and the resume state stay
    // for a later run.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(ReadFile(zipPath()), m_publisher.package.left(5000));
    EXPECT_TRUE(QFile::exists(ResumeStatePathFor(zipPath())));
}

TEST_F(PackageDownload, PlantedLinksAreReplacedNeverFollowed) {
    const QString victim = m_home.filePath("victim.txt");
    WriteFile(victim, "the player's own file");
    // All three paths the download writes start as links to a file of the player's; the download
    // replaces them, so that file keeps its contents.
    for (const QString& path : {zipPath(), ManifestPathFor(zipPath()), ResumeStatePathFor(zipPath())}) {
        ASSERT_TRUE(QFile::link(victim, path));
    }

    ASSERT_EQ(download(), DownloadFailure::None);

    EXPECT_EQ(ReadFile(victim), "the player's own file");
    EXPECT_FALSE(QFileInfo(zipPath()).isSymLink());
    EXPECT_EQ(ReadFile(zipPath()), m_publisher.package);
    EXPECT_FALSE(QFileInfo(ManifestPathFor(zipPath())).isSymLink());
}

TEST_F(PackageDownload, FolderInThePackagesPlaceIsLeftAlone) {
    // A folder at the package's path makes the download fail and stays a folder.
    ASSERT_TRUE(QDir().mkpath(zipPath()));
    EXPECT_NE(download(), DownloadFailure::None);
    EXPECT_TRUE(QFileInfo(zipPath()).isDir());
}

// What the player's home holds before the package's place is prepared.
struct PlaceCase {
    const char* name;
    std::function<void(const TempHome&)> prepare;
    bool inTheGameFolder;
};

void PrintTo(const PlaceCase& row, std::ostream* out) {
    *out << row.name;
}

// PreparePackagePath runs in a temporary home; updateFolder() is the place it is expected to
// choose when the home's folders can be used.
class PackagePlace : public testing::TestWithParam<PlaceCase> {
protected:
    QString updateFolder() const { return m_home.filePath("Documents/VantorKestrel/vek/Update"); }
    TempHome m_home;
};

TEST_P(PackagePlace, IsAFolderOnlyThePlayerCanWriteNeverTheCurrentOne) {
    GetParam().prepare(m_home);
    const PackageLocation location = PreparePackagePath("vek", "3014");
    ASSERT_FALSE(location.zipPath.isEmpty());
    EXPECT_TRUE(QFileInfo(location.zipPath).isAbsolute()) << location.zipPath.toStdString();
    EXPECT_EQ(QFileInfo(location.zipPath).fileName(), "vek_Upd_3014.zip");
    const QString folder = QFileInfo(location.zipPath).path();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    // No group or other write bit is allowed in either place; the 0777 case expects the game
    // folder with its mode tightened.
    EXPECT_EQ(ModeOf(folder) & 022, 0u) << "writable by others: " << std::oct << ModeOf(folder);
    if (GetParam().inTheGameFolder) {
        EXPECT_EQ(folder, updateFolder());
        EXPECT_TRUE(location.temporaryFolder.isEmpty());
    } else {
        // A private folder of its own below the temporary folder, to be removed after.
        EXPECT_EQ(folder, location.temporaryFolder);
        // The fallback is a direct child of the system temporary folder with mode 0700.
        EXPECT_EQ(QFileInfo(folder).path(), QDir::tempPath());
        EXPECT_EQ(ModeOf(folder), 0700u);
    }
}

const auto kDoNothing = [](const TempHome&) {};

INSTANTIATE_TEST_SUITE_P(
    Homes, PackagePlace,
    testing::Values(
        // A first start: the launcher has not made its data folder yet, nor Documents itself.
        PlaceCase{"FreshHome", kDoNothing, true},
        PlaceCase{"DataFolderOnly",
                  [](const TempHome& home) { QDir().mkpath(home.filePath("Documents/VantorKestrel")); },
                  true},
        PlaceCase{"UpdateFolderOpenToOthers",
                  [](const TempHome& home) {
                      const QString folder = home.filePath("Documents/VantorKestrel/vek/Update");
                      QDir().mkpath(folder);
                      ::chmod(QFile::encodeName(folder).constData(), 0777);
                  },
                  true},
        PlaceCase{"DocumentsCannotBeMade",
                  [](const TempHome& home) { home.writeFile("Documents", "a file where a folder belongs"); },
                  false},
        PlaceCase{"UpdateFolderIsALink",
                  [](const TempHome& home) {
                      QDir().mkpath(home.filePath("elsewhere"));
                      QDir().mkpath(home.filePath("Documents/VantorKestrel/vek"));
                      // A link in the update folder's place sends the package to a fresh temporary
                      // folder instead.
                      QFile::link(home.filePath("elsewhere"),
                                  home.filePath("Documents/VantorKestrel/vek/Update"));
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// With Documents unusable, two runs each get a distinct temporary folder, so they do not share
// one.
TEST(PackagePlaceFallback, EachRunGetsAFolderOfItsOwn) {
    TempHome home;
    home.writeFile("Documents", "a file where a folder belongs");
    const PackageLocation first = PreparePackagePath("vek", "3014");
    const PackageLocation second = PreparePackagePath("vek", "3014");
    EXPECT_FALSE(first.temporaryFolder.isEmpty());
    EXPECT_NE(first.temporaryFolder, second.temporaryFolder);
}

}  // namespace
