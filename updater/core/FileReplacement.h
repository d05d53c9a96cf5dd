#pragma once

#include "FileOperations.h"

#include <QList>
#include <QString>
#include <QStringList>

// Replaces installed files one at a time, each by a rename over the old one, so that at every
// moment a file is whole, old or new, even while it runs. Keeps what it replaced so that it
// can put everything back.
class FileReplacement {
public:
    // Backups go into `backupFolder`, which must exist and be empty.
    FileReplacement(const QString& backupFolder, FileOperations& operations)
        : m_backupFolder(backupFolder), m_operations(operations) {}

    // Puts a copy of `source` in place of `target`, making the missing folders above it. The
    // new file keeps the old one's owner and permission bits, adding the source's execute
    // bits; a file that was not there gets the source's bits. False when a step fails; the
    // caller then rolls back.
    bool replace(const QString& source, const QString& target);
    // Puts every replaced file back, newest first, each by a rename; removes the files and
    // folders that were not there before.
    void rollBack();
    // Removes the files set aside because they were busy; for after a good install.
    void finish();

private:
    struct Replaced {
        QString target;
        QString backup;  // empty when the target was not there
        QString setAside;
        unsigned mode = 0;
        unsigned owner = 0;
        unsigned group = 0;
    };

    bool makeFolders(const QString& folder);
    bool restore(const Replaced& replaced);

    QString m_backupFolder;
    FileOperations& m_operations;
    QList<Replaced> m_replaced;
    QStringList m_madeFolders;
    int m_backups = 0;
};
