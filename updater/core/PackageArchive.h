#pragma once

#include "ZipInMemory.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <unzip.h>

// The package's zip, read from its bytes in memory: every entry's header is read once and its
// name cleaned as the unpacking rules say, so that an install reads its lists from memory and
// unpacks only the files it is going to put in place. Where several entries clean to the same
// name, the last one is the file, as unpacking them all in order would leave it. The bytes
// must outlive the object.
class PackageArchive {
public:
    explicit PackageArchive(QByteArrayView package) : m_bytes(package) {}
    ~PackageArchive();
    PackageArchive(const PackageArchive&) = delete;
    PackageArchive& operator=(const PackageArchive&) = delete;

    // Reads the entries' headers. False when the bytes are no zip, or an entry's stored name
    // holds a control character (no packer writes one, and the file system would read such a
    // name otherwise than these checks do).
    bool open();

    // Every file the package unpacks to, by its "/"-separated path, once each, in the order of
    // the entries that make them. Folder entries and names that clean to nothing are left out.
    const QStringList& files() const { return m_order; }
    bool contains(const QString& relative) const { return m_entries.contains(relative); }
    // What the file's entry announces it inflates to; 0 for a name it does not hold.
    quint64 unpackedSize(const QString& relative) const;

    // The whole file at `relative`, inflated into memory; nothing when there is none, it
    // announces more than `limit` bytes, or it does not inflate whole with the right checksum.
    std::optional<QByteArray> read(const QString& relative, qint64 limit);

    // Unpacks the named files below `folder`, making it and the folders above each file;
    // `unpacked` hears the count done after each. False when one is not in the package, cannot
    // be inflated whole with the right checksum, or cannot be written.
    bool unpack(const QStringList& relatives, const QString& folder,
                const std::function<void(qsizetype unpacked)>& progress);

private:
    struct Entry {
        unz64_file_pos position{};
        quint64 size = 0;
        unsigned mode = 0;
    };
    bool select(const QString& relative);

    ZipInMemory m_bytes;
    unzFile m_archive = nullptr;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};
