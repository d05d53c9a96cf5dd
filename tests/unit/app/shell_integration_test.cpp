/*
 * Checks the shell integration against a temporary home: refreshing the desktop and menu
 * shortcuts, deleting them, registering and removing the URL protocol handler, and writing one
 * shortcut from a command line. Each test calls the code under test, then reads back the .desktop
 * files, the mimeapps default and the registry keys those calls leave. The fixture owns a
 * TempHome, and every relative path in the tests is resolved under it.
 */
#include "ShellIntegration.h"

#include "Paths.h"
#include "TempHome.h"
#include "platform/mimeapps.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Relative to the temporary home; tests join it with a menu folder and a file name.
const QString kMenu = QStringLiteral(".local/share/applications");

class ShellIntegration : public testing::Test {
protected:
    // Asks the code under test for the running binary's path, which is the same value it writes
    // into Exec= and Path= lines, so the expectations hold wherever the test binary runs.
    QString program() const {
        QString path;
        GetProgramFilePath(path);
        return path;
    }
    bool exists(const QString& relative) const { return QFile::exists(home.filePath(relative)); }

    TempHome home;
};

}  // namespace

// The old-named shortcuts are seeded first, so the refresh has to remove them; their menu folder
// must survive even when it is left empty.
TEST_F(ShellIntegration, RefreshWritesTheCurrentShortcutsAndDeletesTheOldOnes) {
    for (const char* old :
         {"Desktop/VantorVektra.desktop", ".local/share/applications/Vantor登录器/VantorVektra.desktop",
          ".local/share/applications/Vantor登录器/卸载VantorVektra.desktop"}) {
        home.writeFile(old, "[Desktop Entry]\n");
    }
    RefreshShortcuts();

    EXPECT_FALSE(exists("Desktop/VantorVektra.desktop"));
    EXPECT_FALSE(exists(kMenu + "/Vantor登录器/VantorVektra.desktop"));
    EXPECT_FALSE(exists(kMenu + "/Vantor登录器/卸载VantorVektra.desktop"));
    EXPECT_TRUE(QFileInfo(home.filePath(kMenu + "/Vantor登录器")).isDir()) << "the old folder stays";

    // Path= must hold the directory of the program, so /opt/vek/vek would give /opt/vek.
    const QString folder = QFileInfo(program()).path();
    const QByteArray desktop = home.readFile("Desktop/Vektra.desktop");
    EXPECT_TRUE(desktop.contains("\nExec=" + program().toUtf8() + " /vekD\n")) << desktop.constData();
    EXPECT_TRUE(desktop.contains("\nPath=" + folder.toUtf8() + "\n"));
    EXPECT_TRUE(desktop.contains("\nComment=Vektra\n"));
    const QByteArray menu = home.readFile(kMenu + "/登录器/Vektra.desktop");
    EXPECT_TRUE(menu.contains("\nExec=" + program().toUtf8() + " /vekD\n")) << menu.constData();
    // Unlike the desktop shortcut, the menu entry carries no Comment line.
    EXPECT_FALSE(menu.contains("Comment="));
    // The test program's folder has no uninstaller.
    EXPECT_FALSE(exists(kMenu + "/登录器/卸载Vektra.desktop"));
    for (const QByteArray& shortcut : {desktop, menu}) {
        EXPECT_FALSE(shortcut.contains("MimeType")) << "only the handler's own entry names the protocol";
    }
}

// user-dirs.dirs moves the desktop to $HOME/moved/Bureau, so a stale shortcut in a Bureau folder
// directly under home must go and the new one must land in the configured folder.
TEST_F(ShellIntegration, TheProfilesOwnDesktopLosesItsShortcutWhenTheDesktopIsElsewhere) {
    home.writeFile(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/moved/Bureau\"\n");
    home.writeFile("Bureau/Vektra.desktop", "[Desktop Entry]\n");
    RefreshShortcuts();
    EXPECT_FALSE(exists("Bureau/Vektra.desktop"));
    EXPECT_TRUE(exists("moved/Bureau/Vektra.desktop"));
}

// Deletion reports true only when a file was actually removed: nothing exists before the refresh,
// and the second menu deletion finds nothing left.
TEST_F(ShellIntegration, DeletingSaysWhetherAShortcutWent) {
    EXPECT_FALSE(DeleteDesktopShortcut("Vektra"));
    RefreshShortcuts();
    EXPECT_TRUE(DeleteDesktopShortcut("Vektra"));
    EXPECT_TRUE(DeleteMenuShortcut("Vektra", "登录器"));
    EXPECT_FALSE(DeleteMenuShortcut("Vektra", "登录器"));
}

TEST_F(ShellIntegration, TheProtocolIsRegisteredThenRemovedWithTheMachineKey) {
    ASSERT_TRUE(RegisterUrlProtocol());
    const QByteArray handler = home.readFile(kMenu + "/vekvantor.desktop");
    EXPECT_TRUE(handler.contains("\nName=Vantor Vektra\n"));
    EXPECT_TRUE(handler.contains("\nExec=" + program().toUtf8() + " %u\n")) << handler.constData();
    EXPECT_TRUE(handler.contains("\nMimeType=x-scheme-handler/vekvantor;\n"));
    // Registration also makes the handler entry the mimeapps default for the scheme.
    EXPECT_EQ(mimeapps::defaultFor("x-scheme-handler/vekvantor"), "vekvantor.desktop");

    // A child key below the program's key and an unrelated sibling key are both created, so
    // removal is seen to take the whole subtree and nothing beside it.
    Registry machine(RegistryRoot::LocalMachine);
    ASSERT_TRUE(machine.setString("Software\\Vantor\\Halvard\\vek\\Sub", "x", "1"));
    ASSERT_TRUE(machine.setString("Software\\Vantor\\Other", "y", "2"));
    RemoveRegistration();
    EXPECT_FALSE(exists(kMenu + "/vekvantor.desktop"));
    EXPECT_TRUE(mimeapps::defaultFor("x-scheme-handler/vekvantor").isEmpty());
    EXPECT_FALSE(machine.keyExists("Software\\Vantor\\Halvard\\vek"));
    EXPECT_TRUE(machine.keyExists("Software\\Vantor\\Other"));
}

TEST_F(ShellIntegration, CreateShortcutSplitsItsArgumentsLikeACommandLine) {
    const QString link = home.filePath("x.desktop");
    // The argument string is split like a command line: "two three" is one argument and four\"five
    // is one argument holding a literal quote.
    ASSERT_TRUE(CreateShortcut(link, "/opt/a b/vek", R"(/one "two three" four\"five)", {}, 0, {}));
    const QByteArray text = home.readFile("x.desktop");
    // On the way out, the program path and any argument with a space or a quote are quoted again,
    // and the embedded quote comes back escaped, while /one stays bare.
    EXPECT_TRUE(text.contains(R"(Exec="/opt/a b/vek" /one "two three" "four\\"five")"
                              "\n"))
        << text.constData();
    // The working folder is the target's directory, the icon is the target itself, and Name is the
    // link's file name without .desktop.
    EXPECT_TRUE(text.contains("\nPath=/opt/a b\nIcon=/opt/a b/vek\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nName=x\n"));
}
