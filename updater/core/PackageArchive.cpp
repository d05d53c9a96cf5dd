/*
 * Indexes a zip held in memory and inflates chosen entries from it. open() walks every header
 * once, recording each file entry's position, announced size and mode under its cleaned path.
 * select() jumps back to a recorded position, and read() and unpack() both drive the shared
 * Inflate loop, one into memory and one into files. Until open() succeeds, select() refuses, so
 * read() and unpack() fail.
 */
#include "PackageArchive.h"

#include "EntryFile.h"
#include "PublisherPath.h"
#include "ZipEntry.h"

#include <QDir>

namespace {

// The chunk lives on Inflate's stack, so this size is also its stack cost.
constexpr int kChunkBytes = 64 * 1024;

// Inflates the selected entry, handing each piece to `store`; true only when it inflated whole
// with the right checksum and `store` took every piece.
template <class Store>
bool Inflate(unzFile archive, const Store& store) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        return false;
    }
    char chunk[kChunkBytes];
    int read = 0;
    bool stored = true;
    // The loop ends at the first refused piece, at the end (0) or at an error (negative); `read`
    // keeps which, and only 0 counts as whole.
    while (stored && (read = unzReadCurrentFile(archive, chunk, kChunkBytes)) > 0) {
        stored = store(chunk, read);
    }
    // Closing is where a wrong checksum shows.
    return unzCloseCurrentFile(archive) == UNZ_OK && read == 0 && stored;
}

}  // namespace

PackageArchive::~PackageArchive() {
    if (m_archive) {
        unzClose(m_archive);
    }
}

bool PackageArchive::open() {
    // A second call keeps the index already built instead of reading the headers again.
    if (m_archive) {
        return true;
    }
    m_archive = m_bytes.open();
    if (!m_archive) {
        return false;
    }
    // Any status other than OK or the end of the list fails the whole open.
    for (int status = unzGoToFirstFile(m_archive); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(m_archive)) {
        unz_file_info64 info{};
        if (status != UNZ_OK ||
            unzGetCurrentFileInfo64(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return false;
        }
        // The name's stored length, not its first NUL, says where it ends.
        QByteArray stored(qsizetype(info.size_filename), Qt::Uninitialized);
        Entry entry;
        // The header is read a second time, now into a buffer as long as the stored name, and the
        // entry's position is kept for select().
        if (unzGetCurrentFileInfo64(m_archive, &info, stored.data(), uLong(stored.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK ||
            HasControlCharacter(stored) || unzGetFilePos64(m_archive, &entry.position) != UNZ_OK) {
            return false;
        }
        const QString name = ZipEntryName(stored);
        const unsigned version = unsigned(info.version);
        const unsigned external = unsigned(info.external_fa);
        if (name.isEmpty() || IsFolderEntry(name, ZipEntryAttributes(version, external))) {
            continue;
        }
        entry.size = info.uncompressed_size;
        entry.mode = ZipEntryMode(version, external);
        const QString relative = ToFileSystemPath(name);
        // A later entry with the same cleaned path wins: if the first and third entries clean
        // alike, the order becomes second, third, and the hash points at the third.
        if (m_entries.contains(relative)) {
            m_order.removeOne(relative);
        }
        m_entries.insert(relative, entry);
        m_order.append(relative);
    }
    return true;
}

quint64 PackageArchive::unpackedSize(const QString& relative) const {
    // A missing path yields a default Entry, whose size is 0.
    return m_entries.value(relative).size;
}

bool PackageArchive::select(const QString& relative) {
    const auto entry = m_entries.constFind(relative);
    if (!m_archive || entry == m_entries.cend()) {
        return false;
    }
    // Copied because the call takes a non-const pointer while the entry is reached through a const
    // iterator.
    unz64_file_pos position = entry->position;
    return unzGoToFilePos64(m_archive, &position) == UNZ_OK;
}

std::optional<QByteArray> PackageArchive::read(const QString& relative, qint64 limit) {
    // The announced size is checked here, and each inflated piece is checked again below, since
    // inflating may yield more than announced.
    if (!select(relative) || unpackedSize(relative) > quint64(limit)) {
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(unpackedSize(relative)));
    const bool whole = Inflate(m_archive, [&](const char* data, int size) {
        // Refusing a piece stops Inflate, so a file that inflates past `limit` gives nothing.
        if (bytes.size() + size > limit) {
            return false;
        }
        bytes.append(data, size);
        return true;
    });
    return whole ? std::optional<QByteArray>(std::move(bytes)) : std::nullopt;
}

bool PackageArchive::unpack(const QStringList& relatives, const QString& folder,
                            const std::function<void(qsizetype)>& progress) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return false;
    }
    EntryFolders folders(folder);
    // The first failing file ends the call; files already written stay below `folder`.
    for (qsizetype i = 0; i < relatives.size(); ++i) {
        const QString& relative = relatives[i];
        EntryFile file;
        if (!select(relative) || !file.create(folders, relative)) {
            return false;
        }
        const bool whole =
            Inflate(m_archive, [&](const char* data, int size) { return file.write(data, size); });
        // The mode recorded from the entry's header is handed to close.
        if (!whole || !file.close(m_entries.value(relative).mode)) {
            return false;
        }
        if (progress) {
            // Counts from 1, so the last call reports the number of files.
            progress(i + 1);
        }
    }
    return true;
}
