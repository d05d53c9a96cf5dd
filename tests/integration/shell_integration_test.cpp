// The launcher's entries on a player's desktop, made by the real `vek` in a fresh HOME: install,
// the refresh of every normal start, the protocol as desktops open it, and uninstall.
#include "LauncherProcess.h"
#include "SimulatorProcess.h"
#include "StandIns.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "WindowAgent.h"
#include "platform/process.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr int kStartTimeoutMs = 30000;
const QString kDesktopShortcut = QStringLiteral("Desktop/Vektra.desktop");
const QString kMenuShortcut = QStringLiteral(".local/share/applications/登录器/Vektra.desktop");
const QString kUninstallShortcut = QStringLiteral(".local/share/applications/登录器/卸载Vektra.desktop");
const QString kHandler = QStringLiteral(".local/share/applications/vekvantor.desktop");

// What a desktop tool prints, trimmed; empty when it could not run.
QString run(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished();
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString defaultHandler() {
    return run("xdg-mime", {"query", "default", "x-scheme-handler/vekvantor"});
}

class ShellIntegration : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
        ASSERT_TRUE(m_simulator.start());
        useFolder("Program Files/vek");
    }

    // The program folder, below the home, with copies of vek and its library.
    void useFolder(const QString& relative) {
        m_folder = m_home.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(m_folder));
        for (const char* file : {"vek", "libOstrel.so"}) {
            QFile::remove(m_folder + '/' + file);
            ASSERT_TRUE(QFile::copy(QStringLiteral(VEK_PROGRAM_FOLDER "/") + file, m_folder + '/' + file));
        }
    }
    QString program() const { return QFileInfo(m_folder + "/vek").canonicalFilePath(); }
    bool exists(const QString& relative) const { return QFile::exists(m_home.filePath(relative)); }

    testing::AssertionResult install() {
        LauncherProcess vek(m_folder + "/vek", {"/Installed"});
        return vek.exitsCleanly(kStartTimeoutMs);
    }
    // Replaces vek by a stand-in that writes its arguments: what an opener starts.
    void standInForTheLauncher() {
        ASSERT_TRUE(QFile::remove(m_folder + "/vek"));
        ASSERT_TRUE(WriteScript(m_folder + "/vek", "printf '%s\\n' \"$@\" > '" + record().toUtf8() + "'\n"));
    }
    QString record() const { return m_home.filePath("opened-with"); }

    TempHome m_home;
    SimulatorProcess m_simulator;
    QString m_folder;
};

}  // namespace

TEST_F(ShellIntegration, InstallMakesTheShortcutsAndTheProtocolHandler) {
    ASSERT_TRUE(install());
    const QByteArray quoted = '"' + program().toUtf8() + '"';
    const QByteArray desktop = m_home.readFile(kDesktopShortcut);
    EXPECT_TRUE(desktop.contains("\nExec=" + quoted + " /vekD\n")) << desktop.constData();
    EXPECT_TRUE(desktop.contains("\nPath=" + m_folder.toUtf8() + "\n")) << desktop.constData();
    EXPECT_TRUE(m_home.readFile(kMenuShortcut).contains("\nExec=" + quoted + " /vekD\n"));
    EXPECT_FALSE(exists(kUninstallShortcut)) << "no uninstaller in the program folder";
    const QByteArray handler = m_home.readFile(kHandler);
    EXPECT_TRUE(handler.contains("\nExec=" + quoted + " %u\n")) << handler.constData();
    EXPECT_EQ(defaultHandler(), "vekvantor.desktop");
    for (const QString& shortcut : {kDesktopShortcut, kMenuShortcut}) {
        EXPECT_FALSE(m_home.readFile(shortcut).contains("MimeType"));
    }
    EXPECT_TRUE(waitUntil([&] {
        for (const SimulatorRequest& request : m_simulator.requests()) {
            if (request.path.startsWith("/install")) {
                return true;
            }
        }
        return false;
    })) << "the install statistic";
}

TEST_F(ShellIntegration, WithAnUninstallerItsShortcutIsMadeToo) {
    ASSERT_TRUE(WriteScript(m_folder + "/unins000", "exit 0\n"));
    ASSERT_TRUE(install());
    const QByteArray uninstall = m_home.readFile(kUninstallShortcut);
    EXPECT_TRUE(uninstall.contains("\nExec=\"" + m_folder.toUtf8() + "/unins000\"\n"))
        << uninstall.constData();
    EXPECT_TRUE(uninstall.contains("\nName=卸载Vektra\n"));
}

TEST_F(ShellIntegration, EveryNormalStartBringsBackADeletedDesktopShortcut) {
    ASSERT_TRUE(install());
    ASSERT_TRUE(QFile::remove(m_home.filePath(kDesktopShortcut)));
    LauncherProcess vek(m_folder + "/vek");
    EXPECT_TRUE(waitUntil([&] { return exists(kDesktopShortcut); }, kStartTimeoutMs))
        << vek.diagnostics().toStdString();
}

// An address a browser hands the desktop reaches the launcher as its one argument, with the
// desktop's own opener (gio, which reads quoted paths) and with xdg-open on a desktop it does not
// know (which splits at blanks, so only a plain path works there).
TEST_F(ShellIntegration, AProtocolAddressReachesTheLauncherAsItsArgument) {
    const struct {
        const char* folder;
        const char* opener;
        QStringList arguments;
    } cases[] = {
        {"Program Files/vek", "gio", {"open", "vekvantor://start?server=S1&from=page"}},
        {"games/vek", "xdg-open", {"vekvantor://start?server=S1&from=page"}},
    };
    for (const auto& row : cases) {
        useFolder(row.folder);
        ASSERT_TRUE(install());
        standInForTheLauncher();
        QFile::remove(record());
        run(row.opener, row.arguments);
        EXPECT_EQ(AwaitRecord(record()), "vekvantor://start?server=S1&from=page\n") << row.opener;
    }
}

TEST_F(ShellIntegration, UninstallEndsEveryCopyThenItselfAndTakesTheHandlerAway) {
    ASSERT_TRUE(install());
    Registry(RegistryRoot::LocalMachine).setString("Software\\Vantor\\Halvard\\vek", "Installed", "1");
    // Two main windows, each with its login process.
    LauncherProcess first(m_folder + "/vek");
    LauncherProcess second(m_folder + "/vek");
    ASSERT_TRUE(waitUntil([&] { return processesRunningImage(program()).size() == 4; }, kStartTimeoutMs))
        << processesRunningImage(program()).size();

    LauncherProcess uninstall(m_folder + "/vek", {"/uninst"});
    EXPECT_TRUE(uninstall.exitsCleanly(kStartTimeoutMs));
    EXPECT_TRUE(waitUntil([&] { return processesRunningImage(program()).isEmpty(); }))
        << processesRunningImage(program()).size();
    EXPECT_FALSE(exists(kHandler));
    EXPECT_TRUE(defaultHandler().isEmpty());
    EXPECT_FALSE(Registry(RegistryRoot::LocalMachine).keyExists("Software\\Vantor\\Halvard\\vek"));
    // The shortcuts are the uninstaller's to remove.
    EXPECT_TRUE(exists(kDesktopShortcut));
    EXPECT_TRUE(exists(kMenuShortcut));
}
