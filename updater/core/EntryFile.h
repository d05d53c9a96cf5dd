#pragma once

#include <QHash>
#include <QString>

// The unpacking folder's sub-folders as open descriptors, each reached one component at a time
// without following a symbolic link, so a link found there cannot lead an entry outside it;
// kept open while files go into them.
class EntryFolders {
public:
    explicit EntryFolders(const QString& root) : m_root(root) {}
    ~EntryFolders();
    EntryFolders(const EntryFolders&) = delete;
    EntryFolders& operator=(const EntryFolders&) = delete;

    // The folder at `relative` ("/"-separated, may be empty for the root), made where missing;
    // -1 when a component cannot be made, is no folder, a symbolic link, "..", or holds a NUL.
    // The descriptor stays this object's.
    int open(const QString& relative);

private:
    QString m_root;
    QHash<QString, int> m_open;
};

// One file below the unpacking folder.
class EntryFile {
public:
    EntryFile() = default;
    ~EntryFile();
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;

    // Replaces the file at `relative` ("/"-separated) below the folders' root with an empty
    // one, making the folders above it that are missing; false when one of them cannot be made
    // or reached, or the name is no file name.
    bool create(EntryFolders& folders, const QString& relative);
    bool write(const char* data, qsizetype size);
    // Gives the file its permission bits and closes it.
    bool close(unsigned mode);

private:
    int m_descriptor = -1;
};
