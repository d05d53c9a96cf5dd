#include "FolderTree.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

// A folder opened without following a link at its own name; -1 (errno set) otherwise.
int openFolderAt(int parent, const char* name) {
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A folder the user owns but may not write keeps its entries from being deleted.
void allowDeletingEntries(int folder) {
    struct stat info {};
    if (fstat(folder, &info) == 0 && info.st_uid == geteuid() && !(info.st_mode & S_IWUSR)) {
        fchmod(folder, (info.st_mode & 07777) | S_IWUSR | S_IXUSR);
    }
}

bool isSubFolder(int folder, const char* name) {
    struct stat info {};
    return fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

bool deleteTreeAt(int parent, const char* name, const QStringList& spared);

// Deletes what the open folder holds; the last error of a failed file deletion, 0 when none.
int deleteContents(int folder, const QStringList& spared) {
    allowDeletingEntries(folder);
    DIR* listing = fdopendir(folder);
    if (!listing) {
        close(folder);
        return 0;
    }
    int lastFileError = 0;
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0 || spared.contains(QFile::decodeName(name))) {
            continue;
        }
        if (isSubFolder(dirfd(listing), name)) {
            // A sub-folder's own outcome does not count: what it kept shows in this folder's removal.
            deleteTreeAt(dirfd(listing), name, {});
        } else if (unlinkat(dirfd(listing), name, 0) != 0) {
            lastFileError = errno;
        }
    }
    closedir(listing);
    return lastFileError;
}

bool deleteTreeAt(int parent, const char* name, const QStringList& spared) {
    const int folder = openFolderAt(parent, name);
    const int lastFileError = folder >= 0 ? deleteContents(folder, spared) : 0;
    if (unlinkat(parent, name, AT_REMOVEDIR) != 0) {
        if (lastFileError != 0) {
            errno = lastFileError;
        }
        return false;
    }
    if (lastFileError != 0) {
        errno = lastFileError;
        return false;
    }
    return true;
}

}  // namespace

bool DeleteFolderTree(const QString& path, const QStringList& spared) {
    if (path.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return deleteTreeAt(AT_FDCWD, QFile::encodeName(folder).constData(), spared);
}
