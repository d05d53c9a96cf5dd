/*
 * Fits the launcher into a desktop-entry desktop: entries for the URL-scheme handler and for
 * shortcuts, the handler made the default through mimeapps, and their removal on uninstall. The
 * handler and the launcher's shortcuts get their icon from programIcon, which copies the bundled
 * image into the user's icon folder and reuses it while its bytes match. RefreshShortcuts deletes
 * older-named links before writing the new ones, and EndProgramInstances ends every other copy
 * before ending the calling one.
 */
#include "ShellIntegration.h"

#include "Paths.h"
#include "platform/DesktopEntry.h"
#include "platform/cmdline.h"
#include "platform/folders.h"
#include "platform/mimeapps.h"
#include "platform/registry.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>

namespace {

// The MIME type desktops use for the scheme's addresses; it goes into the handler entry's MimeType
// list and is the key of the default-handler lookup.
const QString kProtocolType = QStringLiteral("x-scheme-handler/vekvantor");
const QString kProtocolEntry = QStringLiteral("vekvantor.desktop");
const QString kProtocolName = QStringLiteral("Vantor Vektra");
const QString kShortcutName = QStringLiteral("Vektra");
const QString kUninstallName = QStringLiteral("卸载Vektra");
const QString kMenuFolder = QStringLiteral("登录器");
const QString kOldShortcutName = QStringLiteral("VantorVektra");
const QString kOldUninstallName = QStringLiteral("卸载VantorVektra");
const QString kOldMenuFolder = QStringLiteral("Vantor登录器");
// Given to every shortcut that targets the program, so a process started from one reads its role
// as SM_SHORTCUT from its first argument.
const QString kShortcutArguments = QStringLiteral("/vekD");
const QString kUninstaller = QStringLiteral("unins000");
// The launcher's own icon, given to the desktop as a file since it cannot read one from a program.
const QString kIconResource = QStringLiteral(":/skin/128.png");
const QString kIconFile = QStringLiteral("icons/hicolor/128x128/apps/vekvantor.png");

QString linkFile(const QString& folder, const QString& name) {
    return folder + '/' + name + QStringLiteral(".desktop");
}

// The launcher's icon as a file of the user's icon folder, written when it is missing or not the
// program's own; the program itself when there is none to write.
QString programIcon(const QString& program) {
    const QString icon = folders::localAppData() + '/' + kIconFile;
    QFile resource(kIconResource);
    if (!resource.open(QIODevice::ReadOnly)) {
        return program;
    }
    const QByteArray image = resource.readAll();
    QFile written(icon);
    // An existing copy with identical bytes is used as it is, so repeated refreshes do not rewrite
    // it.
    if (written.open(QIODevice::ReadOnly) && written.readAll() == image) {
        return icon;
    }
    written.close();
    QDir().mkpath(QFileInfo(icon).path());
    // QSaveFile writes to a temporary file and replaces the icon only on commit, so a failed write
    // leaves any earlier file whole; any failure falls back to the program path.
    QSaveFile file(icon);
    return file.open(QIODevice::WriteOnly) && file.write(image) == image.size() && file.commit() ? icon
                                                                                                 : program;
}

bool deleteLink(const QString& folder, const QString& name) {
    return !folder.isEmpty() && QFile::remove(linkFile(folder, name));
}

// The desktop of the profile itself (the Documents folder's parent with the desktop's own folder
// name), which differs from the desktop folder when that has been moved elsewhere.
QString profileDesktop() {
    const QString documents = folders::documents();
    const QString desktop = folders::desktop();
    if (documents.isEmpty() || desktop.isEmpty()) {
        return {};
    }
    // With documents at /home/u/Documents and the desktop at /data/Desktop, this gives
    // /home/u/Desktop.
    return QFileInfo(documents).path() + '/' + QFileInfo(desktop).fileName();
}

void writeShortcut(const QString& folder, const QString& name, const QString& target,
                   const QString& arguments, const QString& icon, const QString& description) {
    if (!folder.isEmpty() && !name.isEmpty() && !target.isEmpty() && QFileInfo(target).isFile()) {
        CreateShortcut(linkFile(folder, name), target, arguments, icon, 0, description);
    }
}

}  // namespace

bool RegisterUrlProtocol() {
    QString program;
    const QString menu = folders::programMenu();
    // The menu folder is created first because the handler entry is written straight into it.
    if (!GetProgramFilePath(program) || menu.isEmpty() || !QDir().mkpath(menu)) {
        return false;
    }
    DesktopEntry handler;
    handler.name = kProtocolName;
    handler.program = program;
    handler.fieldCode = QStringLiteral("%u");
    handler.icon = programIcon(program);
    // The trailing ";" ends the list, as desktop entries write list values.
    handler.mimeType = kProtocolType + ';';
    // Hidden from menus: the entry exists only to handle the scheme.
    handler.noDisplay = true;
    return writeDesktopEntry(menu + '/' + kProtocolEntry, handler) &&
           mimeapps::setDefault(kProtocolType, kProtocolEntry) &&
           mimeapps::defaultFor(kProtocolType) == kProtocolEntry;
}

void RefreshShortcuts() {
    QString program;
    if (!GetProgramFilePath(program)) {
        return;
    }
    const QString desktop = folders::desktop();
    const QString menu = folders::programMenu();
    const QString menuFolder = menu.isEmpty() ? QString() : menu + '/' + kMenuFolder;
    const QString icon = programIcon(program);

    // The older-named shortcuts are removed whether or not they exist; their results are not used.
    DeleteDesktopShortcut(kOldShortcutName);
    DeleteMenuShortcut(kOldShortcutName, kOldMenuFolder);
    DeleteMenuShortcut(kOldUninstallName, kOldMenuFolder);

    // The profile's own desktop loses its link first; when it is the same folder as the desktop,
    // the link is written again just below.
    deleteLink(profileDesktop(), kShortcutName);
    if (!desktop.isEmpty()) {
        QDir().mkpath(desktop);
    }
    writeShortcut(desktop, kShortcutName, program, kShortcutArguments, icon, kShortcutName);
    if (!menuFolder.isEmpty()) {
        QDir().mkpath(menuFolder);
    }
    writeShortcut(menuFolder, kShortcutName, program, kShortcutArguments, icon, {});
    QString uninstaller;
    // The uninstaller is looked for beside the program; writeShortcut skips it when the file is
    // absent.
    if (GetProgramFilePath(uninstaller, kUninstaller)) {
        writeShortcut(menuFolder, kUninstallName, uninstaller, {}, {}, {});
    }
}

bool CreateShortcut(const QString& linkPath, const QString& target, const QString& arguments,
                    const QString& iconFile, int /*iconIndex*/, const QString& description) {
    DesktopEntry link;
    // completeBaseName strips ".desktop", so the entry's shown name is the link's file name.
    link.name = QFileInfo(linkPath).completeBaseName();
    link.program = target;
    // A placeholder program word is put in front and dropped again with mid(1), so the arguments
    // are split as what follows a program name.
    link.arguments = splitCommandLine(QStringLiteral("x ") + arguments).mid(1);
    link.workingFolder = QFileInfo(target).path();
    link.icon = iconFile.isEmpty() ? target : iconFile;
    link.comment = description;
    return writeDesktopEntry(linkPath, link);
}

bool DeleteDesktopShortcut(const QString& name) {
    return deleteLink(folders::desktop(), name);
}

bool DeleteMenuShortcut(const QString& name, const QString& menuFolder) {
    const QString menu = folders::programMenu();
    return !menu.isEmpty() && deleteLink(menu + '/' + menuFolder, name);
}

void RemoveRegistration() {
    const QString menu = folders::programMenu();
    if (!menu.isEmpty()) {
        QFile::remove(menu + '/' + kProtocolEntry);
    }
    mimeapps::removeDefault(kProtocolType, kProtocolEntry);
    // The machine key goes with everything below it.
    Registry(RegistryRoot::LocalMachine).deleteTree(settings::kMachineKey.toString());
}

bool EndProgramInstances(const QString& programPath) {
    const qint64 self = QCoreApplication::applicationPid();
    bool ranItself = false;
    bool lastEnded = false;
    // The calling process is only noted here, not ended, so every other copy is ended before it
    // exits.
    for (const qint64 pid : processesRunningImage(programPath)) {
        if (pid == self) {
            ranItself = true;
            continue;
        }
        lastEnded = terminateProcess(pid);
    }
    if (ranItself) {
        // At once and with status 0, as a process that terminates itself ends: nothing of it runs
        // on, no handler and no destructor.
        std::_Exit(0);
    }
    return lastEnded;
}

StartedProcess StartLauncherInstance(const QString& arguments) {
    QString program;
    if (!GetProgramFilePath(program)) {
        return {};
    }
    return startDetachedProcess(program, arguments, ProcessPriority::Idle);
}
