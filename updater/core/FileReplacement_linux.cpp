#include "FileReplacement.h"

#include "DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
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
// `fresh` is the source's status: an owner or bits it has already are not set again, which for a
// package of thousands of files is thousands of calls.
bool LinkStaging(const QString& source, const struct stat& fresh, const QString& staging, unsigned mode,
                 const struct stat* owner) {
    if (::link(Native(source).constData(), Native(staging).constData()) != 0) {
        return false;
    }
    if (owner && (owner->st_uid != fresh.st_uid || owner->st_gid != fresh.st_gid)) {
        [[maybe_unused]] const int ignored =
            ::lchown(Native(staging).constData(), owner->st_uid, owner->st_gid);
    }
    if (mode != unsigned(fresh.st_mode & 0777) && ::chmod(Native(staging).constData(), mode_t(mode)) != 0) {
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

bool FileReplacement::plan(const QList<PlannedFile>& files, const QStringList& deletions) {
    m_journal = {};
    m_journal.deletions = deletions;
    QStringList missing;
    // Folders known to be there or to be made, each looked at once.
    QSet<QString> known;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& target = files[i].target;
        struct stat old {};
        const bool existed = ::lstat(Native(target).constData(), &old) == 0;
        if (!existed && errno != ENOENT) {
            return false;
        }
        m_journal.files.append(
            {target, StagingName(target), existed ? m_folder.backups() + QString::number(i) : QString(), {}});
        if (existed) {
            continue;
        }
        // Every folder the new file needs that is not there yet, outermost first.
        QStringList above;
        QString at = QFileInfo(target).path();
        for (; !known.contains(at) && !QFileInfo::exists(at); at = QFileInfo(at).path()) {
            if (QFileInfo(at).path() == at) {
                return false;
            }
            above.prepend(at);
        }
        known.insert(at);
        known.unite(QSet<QString>(above.begin(), above.end()));
        missing.append(above);
    }
    m_journal.madeFolders = missing;
    m_renamed = QList<bool>(files.size(), false);
    return QDir().mkpath(m_folder.backups()) && m_journal.write(m_folder.journal());
}

bool FileReplacement::stage(const QList<PlannedFile>& files, const QStringList& deletions,
                            const std::function<void(qsizetype)>& progress) {
    if (!plan(files, deletions)) {
        return false;
    }
    for (const QString& folder : std::as_const(m_journal.madeFolders)) {
        if (!m_operations.run([&] { return ::mkdir(Native(folder).constData(), 0755) == 0; })) {
            return false;
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (progress) {
            progress(i);
        }
        if (!stageFile(files[i], m_journal.files[i])) {
            return false;
        }
    }
    return true;
}

bool FileReplacement::stageFile(const PlannedFile& file, JournalFile& entry) {
    struct stat fresh {};
    if (::stat(Native(file.source).constData(), &fresh) != 0 || !S_ISREG(fresh.st_mode)) {
        return false;
    }
    struct stat old {};
    const bool existed = ::lstat(Native(entry.target).constData(), &old) == 0;
    if ((!existed && errno != ENOENT) || (existed && S_ISDIR(old.st_mode)) ||
        existed == entry.backup.isEmpty()) {
        return false;
    }
    if (existed && S_ISLNK(old.st_mode) && ::stat(Native(entry.target).constData(), &old) != 0) {
        old = fresh;
    }
    unsigned mode = unsigned(fresh.st_mode & 0777);
    if (existed) {
        // A hard link keeps the old file whole, whatever happens to the name; a copy where
        // the target lives on another file system.
        const unsigned oldMode = unsigned(old.st_mode & 0777);
        if (::linkat(AT_FDCWD, Native(entry.target).constData(), AT_FDCWD, Native(entry.backup).constData(),
                     0) != 0 &&
            !WriteCopy(entry.target, entry.backup, oldMode, &old)) {
            return false;
        }
        // An executable stays executable, and the package can make a file executable.
        mode = oldMode | unsigned(fresh.st_mode & 0111);
    }
    const struct stat* owner = existed ? &old : nullptr;
    // A staged file of an earlier run is there only after a crash: the name is tried first.
    return m_operations.run([&] {
        return LinkStaging(file.source, fresh, entry.staging, mode, owner) ||
               (Unlink(entry.staging) && (LinkStaging(file.source, fresh, entry.staging, mode, owner) ||
                                          WriteCopy(file.source, entry.staging, mode, owner, false)));
    });
}

bool FileReplacement::commit() {
    QStringList fileSystems;
    for (const JournalFile& file : std::as_const(m_journal.files)) {
        fileSystems.append(QFileInfo(file.target).path());
    }
    fileSystems.removeDuplicates();
    for (const QString& folder : std::as_const(fileSystems)) {
        if (!SyncFileSystem(folder)) {
            return false;
        }
    }
    m_journal.state = InstallJournal::State::Replacing;
    if (!m_journal.write(m_folder.journal())) {
        return false;
    }
    for (qsizetype i = 0; i < m_journal.files.size(); ++i) {
        if (i == m_journal.files.size() - 1) {
            syncRenamedFolders();
        }
        if (!rename(i)) {
            return false;
        }
    }
    syncRenamedFolders();
    return true;
}

bool FileReplacement::rename(qsizetype index) {
    JournalFile& file = m_journal.files[index];
    int error = 0;
    bool renamed = m_operations.run([&] { return Rename(file.staging, file.target, &error); });
    // A file the system will not let go of is moved aside first, once the journal knows where.
    if (!renamed && !file.backup.isEmpty() && (error == EBUSY || error == ETXTBSY)) {
        file.setAside = file.target + ".old";
        if (m_journal.write(m_folder.journal()) &&
            m_operations.run([&] { return Rename(file.target, file.setAside); })) {
            renamed = m_operations.run([&] { return Rename(file.staging, file.target); });
        }
    }
    m_renamed[index] = renamed;
    return renamed;
}

// Makes the renames so far durable, so a power cut cannot put a later one before them.
void FileReplacement::syncRenamedFolders() const {
    QStringList folders;
    for (qsizetype i = 0; i < m_journal.files.size(); ++i) {
        if (m_renamed[i]) {
            folders.append(QFileInfo(m_journal.files[i].target).path());
        }
    }
    folders.removeDuplicates();
    for (const QString& folder : std::as_const(folders)) {
        SyncFolder(folder);
    }
}

bool FileReplacement::markCommitted() {
    m_journal.state = InstallJournal::State::Committed;
    return m_journal.write(m_folder.journal());
}

bool FileReplacement::complete() {
    return finish(CompleteInstall(m_journal, m_operations));
}

bool FileReplacement::rollBack() {
    return finish(RollBackInstall(m_journal, m_operations));
}

// The journal goes only when what it describes is done; otherwise the next start takes over.
bool FileReplacement::finish(bool done) {
    if (done) {
        m_operations.run([&] { return Unlink(m_folder.journal()); });
        SyncFolder(m_folder.root);
    }
    return done;
}
