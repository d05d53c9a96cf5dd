#include "FileTree.h"
#include "PackageBuilder.h"
#include "SimulatorProcess.h"
#include "StandIns.h"
#include "TempHome.h"
#include "Version.h"
#include "platform/process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

const QString kPackageAddress = u"http://127.0.0.1:18401/update/vek-next.zip"_s;

// What the player's home is like before the first start.
struct HomeCase {
    const char* name;
    std::function<void(const TempHome&)> prepare;
    bool packageInTheGameFolder;
};

void PrintTo(const HomeCase& row, std::ostream* out) {
    *out << row.name;
}

// A copy of the built program folder in a home that has never run the launcher; the simulator
// serves its bundled content, advertises the next version and serves its package, built here
// from the copy to a next version whose launcher is a stand-in that writes how it was started.
class FirstStartUpdate : public testing::TestWithParam<HomeCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
        ASSERT_FALSE(QFileInfo::exists(m_home.filePath("Documents")));
        ASSERT_TRUE(QDir().mkpath(programFolder()));
        for (const char* file : {"vek", "libOstrel.so", "Update"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(VEK_PROGRAM_FOLDER "/") + file, programFile(file)))
                << file;
        }
        CopyTree(programFolder(), m_home.filePath("next"));
        ASSERT_TRUE(QFile::remove(m_home.filePath("next/vek")));
        ASSERT_TRUE(QFile::remove(m_home.filePath("next/libOstrel.so")));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(VEK_NEXT_VERSION_LIBRARY), m_home.filePath("next/libOstrel.so")));
        ASSERT_TRUE(WriteScript(m_home.filePath("next/vek"),
                                "echo \"next $#\" > '" + QFile::encodeName(startRecord()) + "'\n"));
        // A file in a folder the program folder does not have yet.
        QDir().mkpath(m_home.filePath("next/data"));
        m_home.writeFile("next/data/level.txt", "level data");

        // The simulator's own content, with the package beside the remote configuration.
        CopyTree(QStringLiteral(VEK_TEST_DATA_DIR "/../../tools/publisher-sim/content"), content());
        const qint32 next = Version::getVersion() + 1;
        const PackageResult built =
            BuildPackage({programFolder(), m_home.filePath("next"), content() + "/client/update/vek-next.zip",
                          ReadFile(QStringLiteral(VEK_DEMO_SIGNING_KEY)).trimmed(), false, 936, next});
        ASSERT_EQ(built.status, PackageStatus::Built) << built.reason.toStdString();
        ASSERT_TRUE(m_simulator.start(content()));
        const QString newer = QString::number(next);
        m_simulator.setBehaviour(u"client"_s, u"/update/Configvek.htm"_s, u"body"_s,
                                 "[VerKey]\r\nvekVer=" + newer + "\r\nUpdAddr=" + kPackageAddress + "\r\n");
        GetParam().prepare(m_home);
    }

    void TearDown() override {
        // An updater left waiting for the player would hold its guard for the next test.
        for (const qint64 pid : processesRunningImage(programFile("Update"))) {
            terminateProcess(pid);
        }
    }

    QString programFolder() const { return m_home.filePath("Program Files/vek"); }
    QString programFile(const QString& name) const { return programFolder() + u'/' + name; }
    QString content() const { return m_home.filePath("content"); }
    QString startRecord() const { return m_home.filePath("next-started"); }
    QString diagnostics() const { return QString::fromUtf8(ReadFile(m_home.filePath("stderr.log"))); }

    // As a desktop shortcut starts it: in the program folder, where "Update" is the updater.
    void startLauncher(QProcess& launcher) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "vek.update=true\nvek.updater*=true");
        launcher.setProcessEnvironment(environment);
        launcher.setWorkingDirectory(programFolder());
        // A file: the updater writes to it after the launcher has gone.
        launcher.setStandardErrorFile(m_home.filePath("stderr.log"));
        launcher.start(programFile("vek"), {});
        ASSERT_TRUE(launcher.waitForStarted());
    }

    TempHome m_home;
    SimulatorProcess m_simulator;
};

TEST_P(FirstStartUpdate, DownloadsVerifiesInstallsAndRestartsTheLauncher) {
    const QByteArray updater = ReadFile(programFile("Update"));
    QProcess launcher;
    startLauncher(launcher);
    ASSERT_TRUE(launcher.waitForFinished(20000));

    EXPECT_EQ(AwaitRecord(startRecord(), 60000).toStdString(), "next 0\n") << diagnostics().toStdString();
    EXPECT_EQ(ReadFile(programFile("data/level.txt")), "level data");
    EXPECT_EQ(ReadFile(programFile("Update")), updater) << "the updater's own file is untouched";
    EXPECT_FALSE(QDir(programFile("updateTemp")).exists());
    const QString updateFolder = m_home.filePath("Documents/VantorKestrel/vek/Update");
    if (GetParam().packageInTheGameFolder) {
        EXPECT_TRUE(QFileInfo(updateFolder).isDir());
        EXPECT_TRUE(QDir(updateFolder).isEmpty()) << "the package is removed after the install";
    }
    // Nothing of the download is left in the temporary folder either.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({u"vek_Upd_*"_s}, QDir::AllEntries).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Homes, FirstStartUpdate,
    testing::Values(HomeCase{"NoDocumentsFolder", [](const TempHome&) {}, true},
                    // The package then goes to a private temporary folder.
                    HomeCase{"DocumentsCannotBeMade",
                             [](const TempHome& home) { home.writeFile("Documents", "a file"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
