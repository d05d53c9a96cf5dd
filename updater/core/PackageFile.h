#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstddef>
#include <optional>

// The package and its signature on disk: written only into a file this updater made itself,
// and read back once, so that what is checked is what is used.

// Replaces whatever is at `path` with a new, empty file only the player can read and write, and
// opens it for writing in `file`. A link found there is removed, never followed. False when the
// old entry cannot be removed (a folder, say) or the file cannot be made.
bool CreatePackageFile(const QString& path, QFile& file);

// Opens the regular file at `path` (never through a link) for appending in `file`, when it
// holds exactly `size` bytes: the part of a package that arrived before, to be continued.
bool OpenPackageFileToContinue(const QString& path, quint64 size, QFile& file);

// The size of the regular file at `path` (not a link); nothing when there is none.
std::optional<quint64> PackageFileSize(const QString& path);

// A file's bytes in memory of their own, however the file changes afterwards.
class PackageBytes {
public:
    PackageBytes() = default;
    ~PackageBytes();
    PackageBytes(PackageBytes&& other) noexcept;
    PackageBytes& operator=(PackageBytes&& other) noexcept;

    QByteArrayView view() const { return {m_data, m_size}; }

private:
    friend std::optional<PackageBytes> ReadPackageFile(const QString& path, qint64 limit);
    char* m_data = nullptr;
    qsizetype m_size = 0;
    void* m_mapping = nullptr;
    std::size_t m_mapped = 0;
};

// The bytes of the regular file at `path`, read in one go; nothing when it is missing, a link,
// no regular file, larger than `limit` bytes, or cannot be read whole.
std::optional<PackageBytes> ReadPackageFile(const QString& path, qint64 limit);
