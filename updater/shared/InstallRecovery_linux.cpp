#include "DurableFile.h"
#include "InstallJournal.h"
#include "platform/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

bool Exists(const QString& path) {
    struct stat status {};
    return ::lstat(Native(path).constData(), &status) == 0;
}

bool Unlink(const QString& path) {
    return ::unlink(Native(path).constData()) == 0 || errno == ENOENT;
}

// Puts the old file back over the target by one rename, whatever the target holds now.
// A backup that is no longer there was put back by an earlier run that was cut short.
bool Restore(const JournalFile& file, FileOperations& operations) {
    if (!Exists(file.backup)) {
        return true;
    }
    int error = 0;
    const bool renamed = operations.run([&] {
        const bool done = ::rename(Native(file.backup).constData(), Native(file.target).constData()) == 0;
        error = done ? 0 : errno;
        return done;
    });
    if (renamed) {
        // A rename between two links to one file changes nothing and leaves both.
        return operations.run([&] { return Unlink(file.backup); });
    }
    // A backup on another file system than its target cannot be renamed back: it is copied
    // beside the target under the staging name, made durable, and renamed over it from there.
    struct stat status {};
    if (error != EXDEV || ::stat(Native(file.backup).constData(), &status) != 0) {
        return false;
    }
    return operations.run([&] {
        return Unlink(file.staging) &&
               WriteCopy(file.backup, file.staging, unsigned(status.st_mode & 07777), &status);
    }) && operations.run([&] {
        return ::rename(Native(file.staging).constData(), Native(file.target).constData()) == 0;
    }) && operations.run([&] { return Unlink(file.backup); });
}

void SyncParents(const InstallJournal& journal) {
    QSet<QString> folders;
    for (const JournalFile& file : journal.files) {
        folders.insert(QFileInfo(file.target).path());
    }
    for (const QString& path : journal.deletions) {
        folders.insert(QFileInfo(path).path());
    }
    for (const QString& folder : std::as_const(folders)) {
        SyncFolder(folder);
    }
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DP) {
        ::rmdir(path);
    } else {
        ::unlink(path);
    }
    return 0;
}

// Folders the walk cannot read or empty are opened up first.
int OpenUpFolder(const char* path, const struct stat* info, int type, struct FTW*) {
    if ((type == FTW_D || type == FTW_DNR) && (info->st_mode & 0700) != 0700) {
        ::chmod(path, info->st_mode | 0700);
    }
    return 0;
}

}  // namespace

bool RollBackInstall(const InstallJournal& journal, FileOperations& operations) {
    bool whole = true;
    for (auto file = journal.files.crbegin(); file != journal.files.crend(); ++file) {
        // While staging, no target has changed yet: only what was put beside them goes.
        if (journal.state != InstallJournal::State::Staging) {
            if (!file->backup.isEmpty()) {
                whole = Restore(*file, operations) && whole;
            } else {
                whole = operations.run([&] { return Unlink(file->target); }) && whole;
            }
        }
        whole = operations.run([&] { return Unlink(file->staging); }) && whole;
        if (!file->setAside.isEmpty()) {
            whole = operations.run([&] { return Unlink(file->setAside); }) && whole;
        }
    }
    // A folder something else has put a file into since stays.
    for (auto folder = journal.madeFolders.crbegin(); folder != journal.madeFolders.crend(); ++folder) {
        operations.run([&] { return ::rmdir(Native(*folder).constData()) == 0 || errno == ENOENT; });
    }
    SyncParents(journal);
    return whole;
}

bool CompleteInstall(const InstallJournal& journal, FileOperations& operations) {
    // Every staged file was renamed before the journal said so.
    bool whole = true;
    for (const JournalFile& file : journal.files) {
        if (!file.setAside.isEmpty()) {
            whole = operations.run([&] { return Unlink(file.setAside); }) && whole;
        }
    }
    // A listed file that cannot be deleted stays, as it always has: the new version is whole
    // without its deletion.
    for (const QString& path : journal.deletions) {
        operations.run([&] { return Unlink(path); });
    }
    SyncParents(journal);
    return whole;
}

QString RunningProgramFolder() {
    return folders::programFile().section(u'/', 0, -2) + u'/';
}

bool InstallFolderLeft(const QString& programFolder) {
    return Exists(InstallFolder(programFolder).root);
}

Recovery RecoverInterruptedInstall(const QString& programFolder, FileOperations& operations) {
    const InstallFolder folder(programFolder);
    if (!Exists(folder.root)) {
        return Recovery::Nothing;
    }
    Recovery recovery = Recovery::Removed;
    const std::optional<InstallJournal> journal = InstallJournal::read(folder.journal());
    // Written whole or not at all, a journal that does not read is no journal of an install:
    // the backups beside it may be the only copies of old files, and stay.
    if (!journal && Exists(folder.journal())) {
        return Recovery::Failed;
    }
    if (journal) {
        const bool committed = journal->state == InstallJournal::State::Committed;
        const bool done =
            committed ? CompleteInstall(*journal, operations) : RollBackInstall(*journal, operations);
        if (!done) {
            // The journal and the backups stay for the next start to try again.
            return Recovery::Failed;
        }
        recovery = committed ? Recovery::Completed : Recovery::RolledBack;
    }
    // The journal first, so that a cut from here on leaves only what is safe to throw away.
    operations.run([&] { return Unlink(folder.journal()); });
    SyncFolder(folder.root);
    RemoveTemporaryTree(folder.root);
    return Exists(folder.root) ? Recovery::Failed : recovery;
}

const char* RecoveryName(Recovery recovery) {
    switch (recovery) {
        case Recovery::Nothing:
            return "nothing to recover";
        case Recovery::Removed:
            return "leftovers removed";
        case Recovery::RolledBack:
            return "rolled back";
        case Recovery::Completed:
            return "completed";
        case Recovery::Failed:
            return "failed";
    }
    return "unknown";
}

void RemoveTemporaryTree(const QString& path) {
    const QByteArray native = Native(path);
    constexpr int kOpenFolders = 16;
    ::nftw(native.constData(), OpenUpFolder, kOpenFolders, FTW_PHYS);
    ::nftw(native.constData(), RemoveEntry, kOpenFolders, FTW_PHYS | FTW_DEPTH);
}
