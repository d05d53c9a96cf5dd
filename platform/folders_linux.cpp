/*
 * Maps the special folders onto Qt's standard locations or onto fixed paths under the home folder,
 * working each one out afresh on every call.
 */
#include "folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace folders {

QString documents() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString localAppData() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString desktop() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString programMenu() {
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString favorites() {
    const QString folder = QDir::homePath() + QStringLiteral("/Favorites");
    // mkpath also succeeds when the folder already exists, so only a failure to create it gives an
    // empty result.
    return QDir().mkpath(folder) ? folder : QString();
}

QString cache() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

QString flashSharedObjects() {
    const QString home = QDir::homePath();
    // A home folder of "/" counts as no home folder.
    if (home.isEmpty() || home == QDir::rootPath()) {
        return {};
    }
    return home + QStringLiteral("/.macromedia/Flash_Player/#SharedObjects");
}

QString temp() {
    QString path = QDir::tempPath();
    // Trailing slashes are cut off, but a bare "/" is left as it is.
    while (path.size() > 1 && path.endsWith('/')) {
        path.chop(1);
    }
    return path;
}

QString programFile() {
    // /proc/self/exe names the file even when the program was started through a link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

}  // namespace folders
