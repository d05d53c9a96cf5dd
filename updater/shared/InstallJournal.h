#pragma once

#include "FileOperations.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One file an install replaces or adds.
struct JournalFile {
    QString target;
    // The new file's name beside the target until it is renamed over it.
    QString staging;
    // A link to (or, on another file system, a copy of) the old file; empty for a file the
    // install adds.
    QString backup;
    // Where the old file was moved when it would not be replaced in place; empty unless it was.
    QString setAside;
    bool operator==(const JournalFile&) const = default;
};

// What an install is about to change in the program folder, written down before the first
// change and kept until the last, so that a start after a kill or a power cut can tell what
// to put back or what is left to do: every file of the folder ends up the old version's, or
// every file the new one's.
struct InstallJournal {
    enum class State {
        Staging,    // new files are being put beside their targets: nothing installed yet
        Replacing,  // targets are being replaced: undone after a cut
        Committed,  // every target is new: completed after a cut
    };
    State state = State::Staging;
    QList<JournalFile> files;  // in replacement order
    // Folders the install makes for new files, outermost first.
    QStringList madeFolders;
    // Files the package's delete list removes once every file is new.
    QStringList deletions;

    // Replaces the journal at `path` atomically and durably. False when it could not be written.
    bool write(const QString& path) const;
    // Nothing when there is no journal at `path`, or none that reads as one.
    static std::optional<InstallJournal> read(const QString& path);
    bool operator==(const InstallJournal&) const = default;
};

// The running program's folder, with a trailing "/": where an install replaces files, and what
// the player's update record is kept for.
QString RunningProgramFolder();

// The install's own folder in the program folder ("updateTemp/") and what lies in it.
struct InstallFolder {
    explicit InstallFolder(const QString& programFolder)
        : root(programFolder + QStringLiteral("updateTemp/")) {}
    QString root;
    QString journal() const { return root + QStringLiteral("install.journal"); }
    // The package's files are unpacked here, where no name of the package can fall on the
    // journal or the backups.
    QString unpacked() const { return root + QStringLiteral("files/"); }
    QString backups() const { return root + QStringLiteral("backup/"); }
};

// Puts every file the journal's install replaced or added back as it was, the newest first,
// each by one rename, so that a cut here too leaves each file old or new and the next run of
// this finishes the job; removes staged and set-aside files and the folders the install made.
// False when a file could not be put back: the journal must then stay for another try.
bool RollBackInstall(const InstallJournal& journal, FileOperations& operations);
// Finishes an install whose every file is new: removes set-aside files and the files the
// delete list names. False when a set-aside file stays.
bool CompleteInstall(const InstallJournal& journal, FileOperations& operations);

enum class Recovery {
    Nothing,     // no install was cut short
    Removed,     // only the install's own folder was left: it is gone
    RolledBack,  // an install cut short before every file was new: the old version is back
    Completed,   // one cut short after: the new version is finished
    Failed,      // the install's folder could not be removed: it stays for the next try
};
// What a start does first in the program folder (ending with "/"): an install cut short there
// is undone or completed, and its folder removed. Only while no updater for it runs.
Recovery RecoverInterruptedInstall(const QString& programFolder, FileOperations& operations);
// Whether an install left its folder in the program folder: only then is there anything to recover.
bool InstallFolderLeft(const QString& programFolder);
const char* RecoveryName(Recovery recovery);

// Removes a folder and everything below it as far as it can, never following a link out of it.
void RemoveTemporaryTree(const QString& path);
