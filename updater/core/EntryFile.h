#pragma once

#include <QString>

// Files and folders below the unpacking folder, reached one component at a time without
// following a symbolic link, so a link found there cannot lead an entry outside it.
class EntryFile {
public:
    EntryFile() = default;
    ~EntryFile();
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;

    // Replaces the file at `relative` ("/"-separated) below `root` with an empty one, making
    // the folders above it that are missing; false when one of them cannot be made or reached,
    // or the name is no file name.
    bool create(const QString& root, const QString& relative);
    bool write(const char* data, qsizetype size);
    // Gives the file its permission bits and closes it.
    bool close(unsigned mode);

private:
    int m_descriptor = -1;
};
