#include "FileReplacement.h"

#include "EntryFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

bool CopyBytes(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(from, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            return read == 0;
        }
        if (!WriteAll(to, buffer, read)) {
            return false;
        }
    }
}

// Writes a new file `destination` holding the bytes of `source`; with `durable`, on disk before
// it returns, so that a rename of it never exposes a file shorter than its source. Without, a
// later sync must make it so.
bool WriteCopy(const QString& source, const QString& destination, unsigned mode, const struct stat* owner,
               bool durable = true) {
    const int in = ::open(Native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    const QByteArray target = Native(destination);
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool done = CopyBytes(in, out);
    ::close(in);
    if (owner) {
        // Only a privileged updater can give a file away; otherwise it is already the owner's.
        [[maybe_unused]] const int ignored = ::fchown(out, owner->st_uid, owner->st_gid);
    }
    done = done && ::fchmod(out, mode_t(mode)) == 0 && (!durable || ::fsync(out) == 0);
    done = ::close(out) == 0 && done;
    if (!done) {
        ::unlink(target.constData());
    }
    return done;
}

// Makes a rename durable before the next one, so a power cut cannot reorder them.
void SyncFolder(const QString& folder) {
    const int descriptor = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Everything written to the file system holding `folder` reaches the disk: one sync for all
// the staged files instead of one for each.
bool SyncFileSystem(const QString& folder) {
    const int descriptor = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::syncfs(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// A staged name that shares the unpacked file's data costs no copy; its owner and bits are set
// on the shared file, which the install discards anyway.
bool LinkStaging(const QString& source, const QString& staging, unsigned mode, const struct stat* owner) {
    if (::link(Native(source).constData(), Native(staging).constData()) != 0) {
        return false;
    }
    if (owner) {
        [[maybe_unused]] const int ignored =
            ::lchown(Native(staging).constData(), owner->st_uid, owner->st_gid);
    }
    if (::chmod(Native(staging).constData(), mode_t(mode)) != 0) {
        ::unlink(Native(staging).constData());
        return false;
    }
    return true;
}

// The name a new file is written under, next to its target so that the rename stays on one
// file system.
QString StagingName(const QString& target) {
    const QFileInfo info(target);
    return info.path() + "/." + info.fileName() + ".new";
}

bool Rename(const QString& from, const QString& to, int* error = nullptr) {
    const bool done = ::rename(Native(from).constData(), Native(to).constData()) == 0;
    if (error) {
        *error = done ? 0 : errno;
    }
    return done;
}

bool Unlink(const QString& path) {
    return ::unlink(Native(path).constData()) == 0 || errno == ENOENT;
}

}  // namespace

bool FileReplacement::stage(const QString& source, const QString& target) {
    const QString folder = QFileInfo(target).path();
    if (!makeFolders(folder)) {
        return false;
    }
    struct stat fresh {};
    if (::stat(Native(source).constData(), &fresh) != 0 || !S_ISREG(fresh.st_mode)) {
        return false;
    }
    struct stat old {};
    const bool existed = ::lstat(Native(target).constData(), &old) == 0;
    if ((!existed && errno != ENOENT) || (existed && S_ISDIR(old.st_mode))) {
        return false;
    }
    if (existed && S_ISLNK(old.st_mode) && ::stat(Native(target).constData(), &old) != 0) {
        old = fresh;
    }
    Replaced replaced{target,
                      StagingName(target),
                      {},
                      {},
                      unsigned(fresh.st_mode & 0777),
                      unsigned(old.st_uid),
                      unsigned(old.st_gid)};
    if (existed) {
        // A hard link keeps the old file whole, whatever happens to the name; a copy where
        // the target lives on another file system.
        replaced.backup = m_backupFolder + "/" + QString::number(m_backups++);
        replaced.mode = unsigned(old.st_mode & 0777);
        if (::linkat(AT_FDCWD, Native(target).constData(), AT_FDCWD, Native(replaced.backup).constData(),
                     0) != 0 &&
            !WriteCopy(target, replaced.backup, replaced.mode, &old)) {
            return false;
        }
    }
    // An executable stays executable, and the package can make a file executable.
    const unsigned mode = existed ? replaced.mode | unsigned(fresh.st_mode & 0111) : replaced.mode;
    const struct stat* owner = existed ? &old : nullptr;
    m_replaced.append(replaced);
    return m_operations.run([&] {
        return Unlink(replaced.staging) && (LinkStaging(source, replaced.staging, mode, owner) ||
                                            WriteCopy(source, replaced.staging, mode, owner, false));
    });
}

bool FileReplacement::commit() {
    QStringList fileSystems;
    for (const Replaced& replaced : std::as_const(m_replaced)) {
        fileSystems.append(QFileInfo(replaced.target).path());
    }
    fileSystems.removeDuplicates();
    for (const QString& folder : std::as_const(fileSystems)) {
        if (!SyncFileSystem(folder)) {
            return false;
        }
    }
    for (qsizetype i = 0; i < m_replaced.size(); ++i) {
        if (i == m_replaced.size() - 1) {
            syncFolders();
        }
        if (!rename(m_replaced[i])) {
            return false;
        }
    }
    syncFolders();
    return true;
}

bool FileReplacement::rename(Replaced& replaced) {
    int error = 0;
    bool renamed = m_operations.run([&] { return Rename(replaced.staging, replaced.target, &error); });
    // A file the system will not let go of is moved aside first.
    if (!renamed && !replaced.backup.isEmpty() && (error == EBUSY || error == ETXTBSY)) {
        const QString aside = replaced.target + ".old";
        if (m_operations.run([&] { return Rename(replaced.target, aside); })) {
            replaced.setAside = aside;
            renamed = m_operations.run([&] { return Rename(replaced.staging, replaced.target); });
        }
    }
    replaced.renamed = renamed;
    return renamed;
}

// Makes the renames so far durable, so a power cut cannot put a later one before them.
void FileReplacement::syncFolders() const {
    QStringList folders;
    for (const Replaced& replaced : std::as_const(m_replaced)) {
        if (replaced.renamed) {
            folders.append(QFileInfo(replaced.target).path());
        }
    }
    folders.removeDuplicates();
    for (const QString& folder : std::as_const(folders)) {
        SyncFolder(folder);
    }
}

void FileReplacement::rollBack() {
    for (auto it = m_replaced.crbegin(); it != m_replaced.crend(); ++it) {
        if (!it->renamed) {
            m_operations.run([&] { return Unlink(it->staging); });
        } else if (it->backup.isEmpty()) {
            m_operations.run([&] { return Unlink(it->target); });
        } else {
            restore(*it);
        }
        if (!it->setAside.isEmpty()) {
            m_operations.run([&] { return Unlink(it->setAside); });
        }
    }
    m_replaced.clear();
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it) {
        m_operations.run([&] { return ::rmdir(Native(*it).constData()) == 0; });
    }
    m_madeFolders.clear();
}

void FileReplacement::finish() {
    for (const Replaced& replaced : std::as_const(m_replaced)) {
        if (!replaced.setAside.isEmpty()) {
            m_operations.run([&] { return Unlink(replaced.setAside); });
        }
    }
}

bool FileReplacement::makeFolders(const QString& folder) {
    QStringList missing;
    QString at = folder;
    struct stat found {};
    while (::stat(Native(at).constData(), &found) != 0) {
        const int error = errno;
        const QString parent = QFileInfo(at).path();
        if (error != ENOENT || parent == at) {
            return false;
        }
        missing.prepend(at);
        at = parent;
    }
    if (!S_ISDIR(found.st_mode)) {
        return false;
    }
    for (const QString& made : std::as_const(missing)) {
        if (!m_operations.run([&] { return ::mkdir(Native(made).constData(), 0755) == 0; })) {
            return false;
        }
        m_madeFolders.append(made);
    }
    return true;
}

bool FileReplacement::restore(const Replaced& replaced) {
    // The same steps as a replacement, so a crash here too leaves the file old or new.
    struct stat owner {};
    owner.st_uid = uid_t(replaced.owner);
    owner.st_gid = gid_t(replaced.group);
    const QString staging = StagingName(replaced.target);
    const bool staged = m_operations.run([&] {
        return Unlink(staging) && (::linkat(AT_FDCWD, Native(replaced.backup).constData(), AT_FDCWD,
                                            Native(staging).constData(), 0) == 0 ||
                                   WriteCopy(replaced.backup, staging, replaced.mode, &owner));
    });
    if (staged && m_operations.run([&] { return Rename(staging, replaced.target); })) {
        SyncFolder(QFileInfo(replaced.target).path());
        return true;
    }
    m_operations.run([&] { return Unlink(staging); });
    return false;
}
