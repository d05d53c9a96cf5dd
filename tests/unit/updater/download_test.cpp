#include "LoopbackHttpServer.h"
#include "PackageDownload.h"
#include "TempHome.h"
#include "UpdaterArguments.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>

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
    TempHome m_home;
    std::atomic<bool> m_cancel = false;
};

TEST_F(PackageDownload, WritesThePackageAndItsSignatureMovingTheBarOnlyOnChanges) {
    LoopbackHttpServer server;
    const QByteArray package(300 * 1024, 'p');
    server.setAnswer(LoopbackHttpServer::answer(200, package));
    QList<int> positions;
    ASSERT_TRUE(DownloadPackage(
        QString::fromLatin1(server.url("p.zip")), zipPath(), [&](int position) { positions << position; },
        m_cancel));
    QFile file(zipPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), package);
    // 300 chunks of 1024 bytes, but each position once.
    QList<int> eachOnce;
    for (int position = 0; position <= 100; ++position) {
        eachOnce << position;
    }
    EXPECT_EQ(positions, eachOnce);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().at(1).startsWith("GET /p.zip.sig HTTP/1.1\r\n"));
    EXPECT_TRUE(QFile::exists(zipPath() + ".sig"));
}

TEST_F(PackageDownload, AddressOffThePublishersDomainsIsNeverRequested) {
    LoopbackHttpServer server("127.0.0.5");
    server.setAnswer(LoopbackHttpServer::answer(200, "zip"));
    EXPECT_FALSE(DownloadPackage(QString::fromLatin1(server.url("p.zip")), zipPath(), {}, m_cancel));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(zipPath()));
}

TEST_F(PackageDownload, AnswersWithoutLengthOrCutShortFail) {
    LoopbackHttpServer server;
    for (const QByteArray& answer :
         {LoopbackHttpServer::answer(200, "zip", false), LoopbackHttpServer::answer(404, "zip"),
          QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nhalf")}) {
        server.setAnswer(answer);
        EXPECT_FALSE(DownloadPackage(QString::fromLatin1(server.url("p.zip")), zipPath(), {}, m_cancel))
            << answer.toStdString();
    }
}

TEST_F(PackageDownload, CancelEndsAStalledDownloadAtOnce) {
    LoopbackHttpServer server;
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nfirst bytes");
    server.setHoldOpen(true);
    std::thread canceller([this] {
        std::this_thread::sleep_for(300ms);
        m_cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(DownloadPackage(QString::fromLatin1(server.url("p.zip")), zipPath(), {}, m_cancel));
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(server.requests().size(), 1) << "no signature is fetched after a cancel";
}

TEST_F(PackageDownload, WithoutTheGameFolderThePackageGoesBelowTheCurrentFolder) {
    // The launcher makes the per-user data folder; the updater only adds the game's own.
    ASSERT_TRUE(QDir().mkpath(m_home.filePath("Documents/VantorKestrel")));
    EXPECT_EQ(PreparePackagePath("vek", "3014"),
              m_home.filePath("Documents/VantorKestrel/vek/Update/vek_Upd_3014.zip"));
    EXPECT_TRUE(QDir(m_home.filePath("Documents/VantorKestrel/vek/Update")).exists());

    ASSERT_TRUE(QDir(m_home.filePath("Documents/VantorKestrel")).removeRecursively());
    EXPECT_EQ(PreparePackagePath("vek", "3014"), "Update/vek_Upd_3014.zip");
    QDir("Update").removeRecursively();
}

}  // namespace
