#pragma once

#include "FileOperations.h"

#include <QList>
#include <QString>
#include <QStringList>

// Replaces installed files, each by a rename over the old one, so that at every moment a file
// is whole, old or new, even while it runs. Every new file is staged beside its target first
// and made durable with one sync for all of them; the renames follow in order, the last one
// only after the others are durable. Keeps what it replaced so that it can put everything back.
class FileReplacement {
public:
    // Backups go into `backupFolder`, which must exist and be empty.
    FileReplacement(const QString& backupFolder, FileOperations& operations)
        : m_backupFolder(backupFolder), m_operations(operations) {}

    // Stages `source` beside `target` (a hard link where both share a file system, else a
    // copy), making the missing folders above it and keeping the old file. The new file keeps
    // the old one's owner and permission bits, adding the source's execute bits; a file that
    // was not there gets the source's bits. False when a step fails; the caller then rolls back.
    bool stage(const QString& source, const QString& target);
    // Makes every staged file durable, then renames each over its target in staging order.
    // The last rename waits until the others are durable, so it lands only after them.
    bool commit();
    // Puts every replaced file back, newest first, each by a rename; removes staged files,
    // and the files and folders that were not there before.
    void rollBack();
    // Removes the files set aside because they were busy; for after a good install.
    void finish();

private:
    struct Replaced {
        QString target;
        QString staging;
        QString backup;  // empty when the target was not there
        QString setAside;
        unsigned mode = 0;
        unsigned owner = 0;
        unsigned group = 0;
        bool renamed = false;
    };

    bool makeFolders(const QString& folder);
    bool rename(Replaced& replaced);
    bool restore(const Replaced& replaced);
    void syncFolders() const;

    QString m_backupFolder;
    FileOperations& m_operations;
    QList<Replaced> m_replaced;
    QStringList m_madeFolders;
    int m_backups = 0;
};
