#pragma once

#include "FileOperations.h"
#include "InstallJournal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A new file and the installed file it replaces (or becomes, when there is none).
struct PlannedFile {
    QString source;
    QString target;
};

// Replaces installed files, each by a rename over the old one, so that at every moment a file
// is whole, old or new, even while it runs. Before anything outside the install's own folder
// changes, the journal says what will; every new file is then staged beside its target and
// made durable with one sync for all of them; the renames follow in order, the last one only
// after the others are durable. A cut anywhere is undone, or after the commit completed, by
// the next start (RecoverInterruptedInstall).
class FileReplacement {
public:
    // The install's folder must exist; its journal and backups go there.
    FileReplacement(const InstallFolder& folder, FileOperations& operations)
        : m_folder(folder), m_operations(operations) {}

    // Writes the journal, then stages every file beside its target (a hard link where both
    // share a file system, else a copy), making the missing folders above it and keeping the
    // old file; `progress` hears each file's index before it is staged. The new file keeps the old one's
    // owner and permission bits, adding the source's execute bits; a file that was not there
    // gets the source's bits. False when a step fails; roll back then.
    bool stage(const QList<PlannedFile>& files, const QStringList& deletions,
               const std::function<void(qsizetype index)>& progress);
    // Makes every staged file durable, then renames each over its target in staging order.
    // The last rename waits until the others are durable, so it lands only after them.
    bool commit();
    // From here on, a cut is completed rather than undone: every file is new.
    bool markCommitted();
    // Removes the files set aside because they were busy and what the delete list names, then
    // the journal.
    bool complete();
    // Puts every replaced file back, newest first, each by a rename; removes staged files, and
    // the files and folders that were not there before; the journal goes once all is back.
    bool rollBack();

private:
    bool plan(const QList<PlannedFile>& files, const QStringList& deletions);
    bool stageFile(const PlannedFile& file, JournalFile& entry);
    bool rename(qsizetype index);
    void syncRenamedFolders() const;
    bool finish(bool done);

    InstallFolder m_folder;
    FileOperations& m_operations;
    InstallJournal m_journal;
    QList<bool> m_renamed;
};
