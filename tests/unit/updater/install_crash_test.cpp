#include "InstallSetup.h"
#include "TestPackage.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView kMissing = "<missing>";

// An install or a recovery run in a process of its own on a copy of the template, killed at
// one of its file operations (-1: none); the operations it counted and how it ended.
struct RunResult {
    int operations = 0;
    QByteArray result;
};

class CrashRunner {
public:
    CrashRunner(const QTemporaryDir& dir, const InstallSetup& setup) : m_dir(dir), m_setup(setup) {}

    QString root(const QString& name) const { return m_dir.filePath(name); }
    void copyTemplate(const QString& name) const { CopyTree(m_dir.filePath(u"template"_s), root(name)); }

    RunResult run(const QString& name, const char* mode, int crashAt) const {
        const QString at = root(name);
        QProcess runner;
        runner.start(VEK_INSTALL_CRASH_RUNNER,
                     {QString::fromLatin1(mode), at + "/program/", at + "/download/package.zip",
                      at + "/download/package.zip.manifest", QString::fromLatin1(m_setup.keys().publicKeyHex),
                      QString::number(InstallSetup::kVersion), at + "/common/", at + "/system32/",
                      QString::number(crashAt)});
        EXPECT_TRUE(runner.waitForFinished(120'000));
        EXPECT_EQ(runner.exitStatus(), crashAt < 0 ? QProcess::NormalExit : QProcess::CrashExit)
            << mode << " " << crashAt;
        const QList<QByteArray> words = runner.readAllStandardOutput().trimmed().split(' ');
        return {words.value(0).toInt(), words.mid(1).join(' ')};
    }

private:
    const QTemporaryDir& m_dir;
    const InstallSetup& m_setup;
};

// Staged files are hidden beside their targets: a start must leave none anywhere.
QStringList StagedFilesBelow(const QString& folder) {
    QStringList staged;
    QDirIterator it(folder, {u".*.new"_s}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        staged.append(it.next());
    }
    return staged;
}

struct Target {
    QString path;       // below the run's folder
    QByteArray before;  // kMissing for a file the install adds
    QByteArray after;   // kMissing for a file the delete list removes
};

// Whether the run's folder holds every target's old version, or every target's new one.
testing::AssertionResult WhollyOldOrNew(const QString& root, const QList<Target>& targets) {
    const QMap<QString, QByteArray> found = Snapshot(root);
    bool allOld = true;
    bool allNew = true;
    QByteArray seen;
    for (const Target& target : targets) {
        const QByteArray value = found.value(target.path, kMissing.toByteArray());
        allOld = allOld && value == target.before;
        allNew = allNew && value == target.after;
        seen += target.path.toUtf8() + "=" + value + " ";
    }
    if (!allOld && !allNew) {
        return testing::AssertionFailure() << "a mix: " << seen.toStdString();
    }
    if (found.contains(u"program/updateTemp"_s)) {
        return testing::AssertionFailure() << "the install's folder is left";
    }
    if (const QStringList staged = StagedFilesBelow(root); !staged.isEmpty()) {
        return testing::AssertionFailure() << "staged files left: " << staged.join(' ').toStdString();
    }
    return testing::AssertionSuccess() << (allNew ? "new" : "old");
}

struct CrashCase {
    const char* name;
    // "install-short": every file is put in place, then the version library reports an older
    // version than announced, and all is put back.
    const char* mode;
};

// Kills an install at every file operation in turn, each time on a fresh copy of the old
// folder, then lets a start recover: the folder is wholly old or wholly new, whatever the
// moment. Then kills that recovery too, at each of its own operations, and recovers again.
class InstallCrashTest : public testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override {
        WriteFile(m_setup.program() + "a.dll", "A1");
        WriteFile(m_setup.program() + "vek", "old launcher", 0755);
        WriteFile(m_setup.program() + "libOstrel.so", "O1");
        WriteFile(m_setup.program() + "obsolete.txt", "obsolete");
        QList<ZipItem> items = {WindowsFile("a.dll", "A2"), WindowsFile("vek", "new launcher"),
                                WindowsFolder("data\\"), WindowsFile("data\\c.dll", "C2"),
                                WindowsFile("libOstrel.so", "O2")};
        const QByteArray list = UpdateLine("a.dll", "A2") + UpdateLine("vek", "new launcher") +
                                UpdateLine("data\\c.dll", "C2") + UpdateLine("libOstrel.so", "O2");
        m_setup.writePackage(items, list, "obsolete.txt\r\n");
        m_targets = {{u"program/a.dll"_s, "A1 mode 644", "A2 mode 644"},
                     {u"program/vek"_s, "old launcher mode 755", "new launcher mode 755"},
                     {u"program/data/c.dll"_s, kMissing.toByteArray(), "C2 mode 644"},
                     {u"program/obsolete.txt"_s, "obsolete mode 644", kMissing.toByteArray()},
                     {u"program/libOstrel.so"_s, "O1 mode 644", "O2 mode 644"}};
    }

    QTemporaryDir m_dir;
    InstallSetup m_setup{m_dir.filePath(u"template"_s)};
    CrashRunner m_runner{m_dir, m_setup};
    QList<Target> m_targets;
};

TEST_P(InstallCrashTest, AStartLeavesTheFolderWhollyOldOrWhollyNew) {
    const bool fails = std::strcmp(GetParam().mode, "install-short") == 0;
    m_runner.copyTemplate(u"whole"_s);
    const RunResult whole = m_runner.run(u"whole"_s, GetParam().mode, -1);
    EXPECT_EQ(whole.result, fails ? "failed" : "installed");
    ASSERT_GT(whole.operations, 0);
    const testing::AssertionResult done = WhollyOldOrNew(m_runner.root(u"whole"_s), m_targets);
    ASSERT_TRUE(done);
    EXPECT_STREQ(done.message(), fails ? "old" : "new");

    for (int crashAt = 0; crashAt < whole.operations; ++crashAt) {
        const QString name = u"crash"_s + QString::number(crashAt);
        m_runner.copyTemplate(name);
        m_runner.run(name, GetParam().mode, crashAt);
        const RunResult recovered = m_runner.run(name, "recover", -1);
        EXPECT_TRUE(WhollyOldOrNew(m_runner.root(name), m_targets))
            << "install killed at " << crashAt << ", then " << recovered.result.toStdString();
    }
}

TEST_P(InstallCrashTest, ARecoveryCutShortIsFinishedByTheNextStart) {
    m_runner.copyTemplate(u"whole"_s);
    const int operations = m_runner.run(u"whole"_s, GetParam().mode, -1).operations;
    // Killed after half the renames, and just before the end.
    for (const int installKilledAt : {operations / 2, operations - 2}) {
        const QString probe = u"probe"_s + QString::number(installKilledAt);
        m_runner.copyTemplate(probe);
        m_runner.run(probe, GetParam().mode, installKilledAt);
        const int recoveryOperations = m_runner.run(probe, "recover", -1).operations;
        for (int crashAt = 0; crashAt < recoveryOperations; ++crashAt) {
            const QString name = probe + u"-"_s + QString::number(crashAt);
            m_runner.copyTemplate(name);
            m_runner.run(name, GetParam().mode, installKilledAt);
            m_runner.run(name, "recover", crashAt);
            const RunResult second = m_runner.run(name, "recover", -1);
            EXPECT_TRUE(WhollyOldOrNew(m_runner.root(name), m_targets))
                << "install killed at " << installKilledAt << ", recovery at " << crashAt << ", then "
                << second.result.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Installs, InstallCrashTest,
                         testing::Values(CrashCase{"Succeeding", "install"},
                                         CrashCase{"RollingBackOnceAllIsInPlace", "install-short"}),
                         [](const auto& info) { return info.param.name; });

// Thousands of files, killed at sampled renames: what a start finds is still one version.
TEST(LargeInstallCrash, KilledAtSampledRenamesAStartLeavesOneVersion) {
    constexpr int kFiles = 5000;
    QTemporaryDir dir;
    InstallSetup setup(dir.filePath(u"template"_s));
    QList<ZipItem> items;
    QByteArray list;
    QList<Target> targets;
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray name =
            "data\\" + QByteArray::number(i / 500) + "\\f" + QByteArray::number(i) + ".bin";
        const QString path =
            u"program/data/"_s + QString::number(i / 500) + u"/f"_s + QString::number(i) + u".bin"_s;
        WriteFile(setup.program() + path.mid(8), "old " + QByteArray::number(i));
        items.append(WindowsFile(name, "new " + QByteArray::number(i)));
        list += UpdateLine(name, "new " + QByteArray::number(i));
        targets.append({path, "old " + QByteArray::number(i) + " mode 644",
                        "new " + QByteArray::number(i) + " mode 644"});
    }
    WriteFile(setup.program() + "libOstrel.so", "O1");
    items.append(WindowsFile("libOstrel.so", "O2"));
    list += UpdateLine("libOstrel.so", "O2");
    targets.append({u"program/libOstrel.so"_s, "O1 mode 644", "O2 mode 644"});
    setup.writePackage(items, list);
    CrashRunner runner(dir, setup);

    runner.copyTemplate(u"whole"_s);
    const RunResult whole = runner.run(u"whole"_s, "install", -1);
    ASSERT_EQ(whole.result, "installed");
    // Each file is staged, then renamed: one operation each, announced before and after; the
    // journal's removal ends it.
    ASSERT_EQ(whole.operations, 4 * (kFiles + 1) + 2);
    const int renamesFrom = 2 * (kFiles + 1);
    for (const int sample : {0, 1, 1000, 2500, 4999}) {
        // Just after the sampled rename.
        const int crashAt = renamesFrom + 2 * sample + 1;
        const QString name = u"crash"_s + QString::number(sample);
        runner.copyTemplate(name);
        runner.run(name, "install", crashAt);
        const RunResult recovered = runner.run(name, "recover", -1);
        EXPECT_EQ(recovered.result, "rolled back") << "killed at rename " << sample;
        EXPECT_TRUE(WhollyOldOrNew(runner.root(name), targets)) << "killed at rename " << sample;
    }
}

}  // namespace
