#include "InstallSetup.h"
#include "TestPackage.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Target {
    QString path;       // below the run's folder
    QByteArray before;  // "<missing>" for a file the install adds
    QByteArray after;   // "<missing>" for a file the delete list removes, after the version changed
};

struct CrashCase {
    const char* name;
    bool failsAtTheEnd;  // the last entry before the version library cannot be placed
};

// Kills an install at every file operation in turn, each time on a fresh copy of the old
// folder, and checks what is left: each file whole, old or new, and the version library new
// only once everything else is.
class InstallCrashTest : public testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override {
        InstallSetup setup(m_dir.filePath("template"));
        WriteFile(setup.program() + "a.dll", "A1");
        WriteFile(setup.program() + "vek", "old launcher", 0755);
        WriteFile(setup.program() + "libOstrel.so", "O1");
        WriteFile(setup.program() + "obsolete.txt", "obsolete");
        QList<ZipItem> items = {WindowsFile("a.dll", "A2"), WindowsFile("vek", "new launcher"),
                                WindowsFolder("data\\"), WindowsFile("data\\c.dll", "C2"),
                                WindowsFile("libOstrel.so", "O2")};
        QByteArray list = UpdateLine("a.dll", "A2") + UpdateLine("vek", "new launcher") +
                          UpdateLine("data\\c.dll", "C2") + UpdateLine("libOstrel.so", "O2");
        if (GetParam().failsAtTheEnd) {
            WriteFile(setup.program() + "blocked", "a file where a folder belongs");
            items.append(WindowsFile("blocked\\x.dll", "X2"));
            list.prepend(UpdateLine("blocked\\x.dll", "X2"));
        }
        setup.writePackage(items, list, "obsolete.txt\r\n");
        m_key = setup.keys().publicKeyHex;
        m_targets = {{u"program/a.dll"_s, "A1 mode 644", "A2 mode 644"},
                     {u"program/vek"_s, "old launcher mode 755", "new launcher mode 755"},
                     {u"program/data/c.dll"_s, "<missing>", "C2 mode 644"},
                     {u"program/obsolete.txt"_s, "obsolete mode 644", "<missing>"}};
    }

    // Runs the install on a fresh copy of the template; the number of operations and the
    // result when it was not killed.
    QByteArray run(const QString& name, int crashAt) {
        const QString root = m_dir.filePath(name);
        CopyTree(m_dir.filePath("template"), root);
        QProcess runner;
        runner.start(VEK_INSTALL_CRASH_RUNNER,
                     {root + "/program/", root + "/program/updateTemp/package.zip",
                      root + "/program/updateTemp/package.zip.sig", QString::fromLatin1(m_key),
                      root + "/common/", root + "/system32/", QString::number(crashAt)});
        EXPECT_TRUE(runner.waitForFinished(60'000));
        EXPECT_EQ(runner.exitStatus(), crashAt < 0 ? QProcess::NormalExit : QProcess::CrashExit) << crashAt;
        return runner.readAllStandardOutput().trimmed();
    }

    QTemporaryDir m_dir;
    QByteArray m_key;
    QList<Target> m_targets;
};

TEST_P(InstallCrashTest, EveryFileOldOrNewAndTheVersionLast) {
    const bool fails = GetParam().failsAtTheEnd;
    const QList<QByteArray> whole = run(u"whole"_s, -1).split(' ');
    ASSERT_EQ(whole.size(), 2);
    EXPECT_EQ(whole[1], fails ? "failed" : "installed");
    const int operations = whole[0].toInt();
    ASSERT_GT(operations, 0);
    const QMap<QString, QByteArray> done = Snapshot(m_dir.filePath("whole"));
    for (const Target& target : m_targets) {
        EXPECT_EQ(done.value(target.path, "<missing>"), fails ? target.before : target.after);
    }
    EXPECT_EQ(done.value(u"program/libOstrel.so"_s), fails ? "O1 mode 644" : "O2 mode 644");

    for (int crashAt = 0; crashAt < operations; ++crashAt) {
        const QString name = u"crash"_s + QString::number(crashAt);
        run(name, crashAt);
        const QMap<QString, QByteArray> left = Snapshot(m_dir.filePath(name));
        bool allNew = true;
        for (const Target& target : m_targets) {
            const QByteArray found = left.value(target.path, "<missing>");
            EXPECT_TRUE(found == target.before || found == target.after)
                << "killed at " << crashAt << ": " << target.path.toStdString() << " is "
                << found.toStdString();
            allNew = allNew && (found == target.after || target.after == "<missing>");
        }
        const QByteArray version = left.value(u"program/libOstrel.so"_s);
        EXPECT_TRUE(version == "O1 mode 644" || (version == "O2 mode 644" && allNew))
            << "killed at " << crashAt << ": version library " << version.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Installs, InstallCrashTest,
                         testing::Values(CrashCase{"Succeeding", false}, CrashCase{"RollingBack", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
