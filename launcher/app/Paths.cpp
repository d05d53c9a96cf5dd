/*
 * Builds the launcher's paths from the platform folders: the program's own file, a writable place
 * for its data beside it or under the per-user data folder, and the documents and temporary
 * folders. Also holds small path tests and the read of a login setting. The building functions
 * pass their result through withinLimit, so an over-long path comes back empty rather than cut,
 * and those that create folders return empty when creation fails.
 */
#include "Paths.h"

#include "platform/folders.h"
#include "platform/profile.h"
#include "settings.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withinLimit(QString path) {
    return path.size() > kMaxPathChars ? QString() : path;
}

}  // namespace

bool GetProgramFilePath(QString& path, QStringView fileName) {
    const QString program = folders::programFile();
    // Without a "/" the program path has no folder part, so nothing is built.
    const qsizetype cut = program.lastIndexOf('/');
    path = cut < 0 ? QString()
                   : withinLimit(fileName.isEmpty() ? program : program.left(cut + 1) + fileName.toString());
    return !path.isEmpty();
}

bool GetProgramDataFilePath(QString& path, QStringView fileName) {
    if (!GetProgramFilePath(path, fileName)) {
        return false;
    }
    const QString programFolder = QFileInfo(path).path();
    // The folder of the built path is what gets tested, so a data file stays beside the program
    // only when this user may write there.
    if (QFileInfo(programFolder).isWritable()) {
        return true;
    }
    // The program folder's path is appended whole, so a program folder /opt/app gives <per-user
    // data>/VirtualStore/opt/app; that folder is created before the path is returned.
    const QString store = folders::localAppData() + QStringLiteral("/VirtualStore") + programFolder;
    path = withinLimit(store + '/' + fileName.toString());
    if (path.isEmpty() || !QDir().mkpath(store)) {
        path.clear();
    }
    return !path.isEmpty();
}

QString GetDocumentsFolder(QStringView relativeFolder) {
    const QString documents = folders::documents();
    if (documents.isEmpty()) {
        return {};
    }
    // The trailing "/" counts toward the limit, and mkpath also makes any missing parent.
    const QString folder = withinLimit(documents + '/' + relativeFolder.toString() + '/');
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return {};
    }
    return folder;
}

QString GetTempFolder() {
    const QString folder = withinLimit(folders::temp() + QStringLiteral("/Vantor/"));
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return {};
    }
    return folder;
}

bool CreateFolderTree(QStringView path) {
    if (path.size() < 4) {
        return false;
    }
    QDir().mkpath(path.toString());
    return true;
}

bool FolderExists(QStringView path) {
    return !path.isEmpty() && QFileInfo(path.toString()).isDir();
}

bool FileExists(QStringView path) {
    const QFileInfo info(path.toString());
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool SplitPath(QStringView path, QString& folder, QString& name) {
    const qsizetype cut = path.lastIndexOf('/');
    if (cut < 0) {
        return false;
    }
    folder = path.left(cut).toString();
    name = path.mid(cut + 1).toString();
    return true;
}

QString JoinText(QStringView text, QStringView tail) {
    return text.toString() + tail.toString();
}

QString ReadLoginSetting(QStringView key, QStringView defaultValue) {
    QString iniPath;
    GetProgramFilePath(iniPath, settings::kProgramSettingsFile);
    return profile::readString(iniPath, settings::kLoginSection, key, defaultValue, kMaxPathChars + 1);
}
