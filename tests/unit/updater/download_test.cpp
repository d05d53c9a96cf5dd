#include "LoopbackHttpServer.h"
#include "PackageDownload.h"
#include "TempHome.h"
#include "TestPackage.h"
#include "UpdaterArguments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    bool accepted;
};

void PrintTo(const ArgumentsCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdaterArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(UpdaterArgumentsTest, OnlyTheLaunchersFourValues) {
    EXPECT_EQ(ParseUpdaterArguments(GetParam().arguments).has_value(), GetParam().accepted);
}

const QString kUpdate = "/opt/vek/Update";
const QString kUrl = "http://127.0.0.1:18401/update/p.zip";

INSTANTIATE_TEST_SUITE_P(
    Counts, UpdaterArgumentsTest,
    testing::Values(
        ArgumentsCase{"Four", {kUpdate, kUrl, "3014", "Vektra", "vek"}, true},
        // A missing address leaves three values.
        ArgumentsCase{"Three", {kUpdate, "3014", "Vektra", "vek"}, false},
        ArgumentsCase{"ProgramNameFirst", {kUpdate, "Update", kUrl, "3014", "Vektra", "vek"}, false},
        ArgumentsCase{"None", {kUpdate}, false},
        ArgumentsCase{"AddressAtItsLimit", {kUpdate, QString(511, u'a'), "1", "V", "vek"}, true},
        ArgumentsCase{"AddressOverItsLimit", {kUpdate, QString(512, u'a'), "1", "V", "vek"}, false},
        ArgumentsCase{"VersionOverItsLimit", {kUpdate, kUrl, QString(64, u'1'), "V", "vek"}, false},
        ArgumentsCase{"NameOverItsLimit", {kUpdate, kUrl, "1", QString(128, u'n'), "vek"}, false},
        ArgumentsCase{"TagAtItsLimit", {kUpdate, kUrl, "1", "V", QString(27, u't')}, true},
        ArgumentsCase{"TagOverItsLimit", {kUpdate, kUrl, "1", "V", QString(28, u't')}, false},
        ArgumentsCase{"TagAPath", {kUpdate, kUrl, "1", "V", "../bin/sh"}, false},
        ArgumentsCase{"TagDotDot", {kUpdate, kUrl, "1", "V", ".."}, false},
        ArgumentsCase{"VersionAPath", {kUpdate, kUrl, "../../x", "V", "vek"}, false}));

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

class PackageDownload : public testing::Test {
protected:
    QString zipPath() const { return m_home.filePath("vek_Upd_3014.zip"); }
    QString address() const { return QString::fromLatin1(m_server.url("p.zip")); }
    TempHome m_home;
    LoopbackHttpServer m_server;
    std::atomic<bool> m_cancel = false;
};

TEST_F(PackageDownload, WritesThePackageMovingTheBarOnlyOnChanges) {
    const QByteArray package(300 * 1024, 'p');
    m_server.setAnswer(LoopbackHttpServer::answer(200, package));
    QList<int> positions;
    ASSERT_TRUE(DownloadPackage(
        address(), zipPath(), [&](int position) { positions << position; }, m_cancel));
    EXPECT_EQ(ReadFile(zipPath()), package);
    // Only the player may read what is about to be installed.
    EXPECT_EQ(ModeOf(zipPath()), 0600u);
    // 300 chunks of 1024 bytes, but each position once.
    QList<int> eachOnce;
    for (int position = 0; position <= 100; ++position) {
        eachOnce << position;
    }
    EXPECT_EQ(positions, eachOnce);
    ASSERT_EQ(m_server.requests().size(), 2);
    EXPECT_TRUE(m_server.requests().at(1).startsWith("GET /p.zip.sig HTTP/1.1\r\n"));
    // Three hundred kilobytes are no signature: never written.
    EXPECT_FALSE(QFile::exists(zipPath() + ".sig"));
}

struct SignatureCase {
    const char* name;
    QByteArray answer;  // both the package's and the signature's
    bool written;
};

void PrintTo(const SignatureCase& row, std::ostream* out) {
    *out << row.name;
}

class SignatureDownload : public PackageDownload, public testing::WithParamInterface<SignatureCase> {};

TEST_P(SignatureDownload, OnlyASignaturesSizeIsWrittenAndAStaleOneNeverStays) {
    WriteFile(zipPath() + ".sig", "stale signature");
    m_server.setAnswer(GetParam().answer);
    ASSERT_TRUE(DownloadPackage(address(), zipPath(), {}, m_cancel));
    if (GetParam().written) {
        EXPECT_EQ(ReadFile(zipPath() + ".sig"), ReadFile(zipPath()));
        EXPECT_EQ(ModeOf(zipPath() + ".sig"), 0600u);
    } else {
        EXPECT_FALSE(QFile::exists(zipPath() + ".sig"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SignatureDownload,
    testing::Values(
        SignatureCase{"SixtyFourBytes", LoopbackHttpServer::answer(200, QByteArray(64, 's')), true},
        SignatureCase{"Shorter", LoopbackHttpServer::answer(200, QByteArray(10, 's')), true},
        SignatureCase{"OneByteMore", LoopbackHttpServer::answer(200, QByteArray(65, 's')), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageDownload, AddressOffThePublishersDomainsIsNeverRequested) {
    LoopbackHttpServer server("127.0.0.5");
    server.setAnswer(LoopbackHttpServer::answer(200, "zip"));
    EXPECT_FALSE(DownloadPackage(QString::fromLatin1(server.url("p.zip")), zipPath(), {}, m_cancel));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(zipPath()));
}

TEST_F(PackageDownload, FailedDownloadLeavesNoPackage) {
    for (const QByteArray& answer :
         {LoopbackHttpServer::answer(200, "zip", false), LoopbackHttpServer::answer(404, "zip"),
          QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nhalf")}) {
        WriteFile(zipPath() + ".sig", "stale signature");
        m_server.setAnswer(answer);
        EXPECT_FALSE(DownloadPackage(address(), zipPath(), {}, m_cancel)) << answer.toStdString();
        EXPECT_FALSE(QFile::exists(zipPath())) << answer.toStdString();
        EXPECT_FALSE(QFile::exists(zipPath() + ".sig")) << answer.toStdString();
    }
}

TEST_F(PackageDownload, LargerThanAnyPackageIsNeverWritten) {
    m_server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\nfirst bytes");
    m_server.setHoldOpen(true);
    EXPECT_FALSE(DownloadPackage(address(), zipPath(), {}, m_cancel));
    EXPECT_FALSE(QFile::exists(zipPath()));
}

TEST_F(PackageDownload, CancelEndsAStalledDownloadAtOnceLeavingNothing) {
    m_server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nfirst bytes");
    m_server.setHoldOpen(true);
    std::thread canceller([this] {
        std::this_thread::sleep_for(300ms);
        m_cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(DownloadPackage(address(), zipPath(), {}, m_cancel));
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(m_server.requests().size(), 1) << "no signature is fetched after a cancel";
    EXPECT_FALSE(QFile::exists(zipPath()));
}

TEST_F(PackageDownload, PlantedLinksAreReplacedNeverFollowed) {
    const QString victim = m_home.filePath("victim.txt");
    const QString victimSignature = m_home.filePath("victim.sig");
    WriteFile(victim, "the player's own file");
    WriteFile(victimSignature, "another file of the player's");
    ASSERT_TRUE(QFile::link(victim, zipPath()));
    ASSERT_TRUE(QFile::link(victimSignature, zipPath() + ".sig"));
    const QByteArray package(64, 'p');
    m_server.setAnswer(LoopbackHttpServer::answer(200, package));

    ASSERT_TRUE(DownloadPackage(address(), zipPath(), {}, m_cancel));

    EXPECT_EQ(ReadFile(victim), "the player's own file");
    EXPECT_EQ(ReadFile(victimSignature), "another file of the player's");
    for (const QString& path : {zipPath(), zipPath() + ".sig"}) {
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << path.toStdString();
        EXPECT_EQ(ReadFile(path), package) << path.toStdString();
    }
}

TEST_F(PackageDownload, FolderInThePackagesPlaceIsLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(zipPath()));
    m_server.setAnswer(LoopbackHttpServer::answer(200, "zip"));
    EXPECT_FALSE(DownloadPackage(address(), zipPath(), {}, m_cancel));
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
    EXPECT_EQ(ModeOf(folder) & 022, 0u) << "writable by others: " << std::oct << ModeOf(folder);
    if (GetParam().inTheGameFolder) {
        EXPECT_EQ(folder, updateFolder());
        EXPECT_TRUE(location.temporaryFolder.isEmpty());
    } else {
        // A private folder of its own below the temporary folder, to be removed after.
        EXPECT_EQ(folder, location.temporaryFolder);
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
                      QFile::link(home.filePath("elsewhere"),
                                  home.filePath("Documents/VantorKestrel/vek/Update"));
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackagePlaceFallback, EachRunGetsAFolderOfItsOwn) {
    TempHome home;
    home.writeFile("Documents", "a file where a folder belongs");
    const PackageLocation first = PreparePackagePath("vek", "3014");
    const PackageLocation second = PreparePackagePath("vek", "3014");
    EXPECT_FALSE(first.temporaryFolder.isEmpty());
    EXPECT_NE(first.temporaryFolder, second.temporaryFolder);
}

}  // namespace
