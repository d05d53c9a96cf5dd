// The real launcher and the real updater, round after round against the simulator: a failed
// update is told once and the installed version opens, and an install killed half-way is made
// whole by the next start.
#include "FileTree.h"
#include "GameWindows.h"
#include "LauncherProcess.h"
#include "PackageBuilder.h"
#include "SimulatorProcess.h"
#include "TempHome.h"
#include "Version.h"
#include "WaitUntil.h"
#include "platform/process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace Qt::StringLiterals;

const QString kPackagePath = u"/update/vek-next.zip"_s;
const QString kPackageAddress = u"http://127.0.0.1:18401/update/vek-next.zip"_s;
const qint32 kNext = Version::getVersion() + 1;
const QString kDiagnostics = u"vek.startup=true\nvek.update=true\nvek.mainwindow=true\nvek.updater*=true"_s;

// The next version's own files, listed, and so put in place, in the order of their numbers.
QString DataFile(int i) {
    return u"data/f%1.bin"_s.arg(i, 4, 10, QChar(u'0'));
}

// The built program folder copied into the home, a next version of it (its version library the
// next one's, and files of its own) packed and signed into the simulator's content, and the
// remote configuration announcing it.
class UpdateRounds : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
        for (const char* file : {"vek", "Update", "libOstrel.so", "vek-crash-helper"}) {
            ASSERT_TRUE(QDir().mkpath(programFolder()));
            ASSERT_TRUE(QFile::copy(QStringLiteral(VEK_PROGRAM_FOLDER "/") + file, programFile(file)))
                << file;
        }
        CopyTree(QStringLiteral(VEK_TEST_DATA_DIR "/../../tools/publisher-sim/content"), content());
    }

    void TearDown() override {
        // The updater and the launchers it started are no children of the test's.
        for (const QString& program : {programFile("Update"), programFile("vek")}) {
            for (const qint64 pid : processesRunningImage(program)) {
                terminateProcess(pid);
            }
        }
    }

    QString programFolder() const { return m_home.filePath("Program Files/vek"); }
    QString programFile(const QString& name) const { return programFolder() + u'/' + name; }
    QString content() const { return m_home.filePath("content"); }
    QString nextFolder() const { return m_home.filePath("next"); }

    // Packs the program folder's next version, with `files` data files of its own, signed as
    // `signedVersion`, and starts the simulator announcing `announced`.
    void publish(qint32 signedVersion, qint32 announced, int files = 1) {
        CopyTree(programFolder(), nextFolder());
        ASSERT_TRUE(QFile::remove(nextFolder() + "/libOstrel.so"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VEK_NEXT_VERSION_LIBRARY), nextFolder() + "/libOstrel.so"));
        for (int i = 0; i < files; ++i) {
            m_home.writeFile("next/" + DataFile(i), "new " + QByteArray::number(i));
        }
        const PackageResult built = BuildPackage(
            {programFolder(), nextFolder(), content() + "/client/update/vek-next.zip",
             ReadFile(QStringLiteral(VEK_DEMO_SIGNING_KEY)).trimmed(), false, 936, signedVersion});
        ASSERT_EQ(built.status, PackageStatus::Built) << built.reason.toStdString();
        ASSERT_TRUE(m_simulator.start(content()));
        announce(announced);
    }

    void announce(qint32 version) {
        m_simulator.setBehaviour(
            u"client"_s, u"/update/Configvek.htm"_s, u"body"_s,
            "[VerKey]\r\nvekVer=" + QString::number(version) + "\r\nUpdAddr=" + kPackageAddress + "\r\n");
    }

    int requestsFor(const QString& path) const {
        int count = 0;
        for (const SimulatorRequest& request : m_simulator.requests()) {
            count += request.path == path ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<LauncherProcess> startLauncher() const {
        return std::make_unique<LauncherProcess>(programFile("vek"), QStringList{}, kDiagnostics);
    }

    // The updater's one box answered, then the installed launcher started again by it: its
    // main window starts a login process, without a second box.
    void expectOneBoxThenTheLogin(LauncherProcess& launcher) {
        ASSERT_TRUE(answerMessageBox({}, BoxButton::Only)) << launcher.diagnostics().toStdString();
        EXPECT_FALSE(launcher.diagnostic("login process", 30000).isEmpty())
            << launcher.diagnostics().toStdString();
        EXPECT_FALSE(launcher.diagnostic("the installed version is started until", 0).isEmpty())
            << launcher.diagnostics().toStdString();
        EXPECT_FALSE(answerMessageBox({}, BoxButton::Only)) << "a second box";
        EXPECT_EQ(launcher.diagnostics().count("updater started:"), 1);
    }

    TempHome m_home;
    SimulatorProcess m_simulator;
};

TEST_F(UpdateRounds, MissingPackageIsToldOnceThenTheInstalledVersionOpensAndIsNotAskedForAgain) {
    publish(kNext, kNext);
    m_simulator.setBehaviour(u"client"_s, kPackagePath, u"404"_s);
    const auto launcher = startLauncher();
    expectOneBoxThenTheLogin(*launcher);

    // The player starts it again, with the same announcement still out.
    for (const qint64 pid : processesRunningImage(programFile("vek"))) {
        terminateProcess(pid);
    }
    const auto again = startLauncher();
    EXPECT_FALSE(again->diagnostic("login process", 30000).isEmpty()) << again->diagnostics().toStdString();
    EXPECT_FALSE(again->diagnostics().contains("updater started:"));
    EXPECT_EQ(requestsFor(kPackagePath), 1);
}

TEST_F(UpdateRounds, PackageShortOfTheAnnouncedVersionIsToldOnceThenTheInstalledVersionOpens) {
    publish(kNext, kNext + 1);
    const QByteArray library = ReadFile(programFile("libOstrel.so"));
    const auto launcher = startLauncher();
    expectOneBoxThenTheLogin(*launcher);
    EXPECT_EQ(ReadFile(programFile("libOstrel.so")), library);
    EXPECT_EQ(requestsFor(kPackagePath), 0) << "refused by its manifest";
}

// Every file of the folder is the old version's or every one the new version's, and nothing
// the install staged is left.
testing::AssertionResult WhollyOneVersion(const QString& folder, int files, const QByteArray& oldLibrary,
                                          const QByteArray& newLibrary) {
    const QByteArray library = ReadFile(folder + "/libOstrel.so");
    const bool isNew = library == newLibrary;
    if (!isNew && library != oldLibrary) {
        return testing::AssertionFailure() << "a version library of neither version";
    }
    for (int i = 0; i < files; ++i) {
        const QString path = folder + u'/' + DataFile(i);
        if (QFile::exists(path) != isNew || (isNew && ReadFile(path) != "new " + QByteArray::number(i))) {
            return testing::AssertionFailure()
                   << path.toStdString() << " is not the " << (isNew ? "new" : "old") << " version's";
        }
    }
    QDirIterator staged(folder, {u".*.new"_s}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    if (staged.hasNext()) {
        return testing::AssertionFailure() << "a staged file left: " << staged.next().toStdString();
    }
    if (QFileInfo::exists(folder + "/updateTemp")) {
        return testing::AssertionFailure() << "the install's folder is left";
    }
    return testing::AssertionSuccess() << (isNew ? "new" : "old");
}

struct KillCase {
    const char* name;
    int renamesBefore;  // how many of the data files are new when the updater is killed
};

void PrintTo(const KillCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdateKilled : public UpdateRounds, public testing::WithParamInterface<KillCase> {};

TEST_P(UpdateKilled, DuringTheRenamesOfALargePackageTheNextStartLeavesOneVersion) {
    constexpr int kFiles = 5000;
    publish(kNext, kNext, kFiles);
    const QByteArray oldLibrary = ReadFile(programFile("libOstrel.so"));
    const QByteArray newLibrary = ReadFile(QStringLiteral(VEK_NEXT_VERSION_LIBRARY));
    // The files go into place in the reverse of their list order, the last one first; the one
    // that goes after `renamesBefore` others is watched.
    const QString watched = programFile(DataFile(kFiles - 1 - GetParam().renamesBefore));

    QProcess updater;
    updater.start(programFile("Update"), {kPackageAddress, QString::number(kNext), "Vektra", "vek"});
    ASSERT_TRUE(updater.waitForStarted());
    const bool renamed = waitUntil([&] { return QFile::exists(watched); }, 120000, 0);
    ::kill(pid_t(updater.processId()), SIGKILL);
    updater.waitForFinished();
    ASSERT_TRUE(renamed) << "the watched file never came";

    // No update announced now: the start only makes the folder whole, then opens as usual.
    announce(Version::getVersion());
    const auto launcher = startLauncher();
    EXPECT_FALSE(launcher->diagnostic("interrupted install: rolled back", 30000).isEmpty())
        << launcher->diagnostics().toStdString();
    EXPECT_FALSE(launcher->diagnostic("login process", 30000).isEmpty())
        << launcher->diagnostics().toStdString();
    EXPECT_TRUE(WhollyOneVersion(programFolder(), kFiles, oldLibrary, newLibrary));
}

INSTANTIATE_TEST_SUITE_P(Renames, UpdateKilled,
                         testing::Values(KillCase{"AfterTheFirst", 0}, KillCase{"HalfWay", 2500}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
