/*
 * Unpacks an in-memory zip through minizip: each entry's information is read, its stored name
 * checked and cleaned, folder entries are made and files streamed through EntryFile in fixed
 * chunks, and the first entry that fails closes the archive and fails the whole call.
 */
#include "ExtractPackage.h"

#include "EntryFile.h"
#include "PublisherPath.h"
#include "ZipEntry.h"
#include "ZipInMemory.h"

#include <QDir>

#include <unzip.h>

namespace {

constexpr int kChunkBytes = 8192;

enum class Unpacked { kDone, kSkipped, kFailed };

// Copies the current entry's bytes into a file below `folder`.
Unpacked UnpackFile(unzFile archive, const QString& folder, const QString& relative, unsigned mode) {
    EntryFile file;
    // A file that cannot be created there is skipped, and the package goes on, rather than failing
    // the extraction.
    if (!file.create(folder, relative)) {
        return Unpacked::kSkipped;
    }
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        return Unpacked::kFailed;
    }
    char chunk[kChunkBytes];
    int read = 0;
    bool written = true;
    // The loop stops at the first failed write, leaving read positive; read ends at 0 only when
    // the entry's data ran out and is negative on a read error, so the check after closing catches
    // each case.
    while (written && (read = unzReadCurrentFile(archive, chunk, kChunkBytes)) > 0) {
        written = file.write(chunk, read);
    }
    // Closing is where a wrong checksum shows.
    const bool whole = unzCloseCurrentFile(archive) == UNZ_OK && read == 0;
    return whole && written && file.close(mode) ? Unpacked::kDone : Unpacked::kFailed;
}

}  // namespace

bool ExtractPackage(QByteArrayView package, const QString& folder, const std::function<void(int)>& progress) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return false;
    }
    ZipInMemory bytes(package);
    unzFile archive = bytes.open();
    if (!archive) {
        return false;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        unzClose(archive);
        return false;
    }
    const ZPOS64_T count = global.number_entry;
    for (ZPOS64_T i = 0; i < count; ++i) {
        unz_file_info64 info{};
        QByteArray stored;
        // After opening, the first entry is already current; every later one needs unzGoToNextFile
        // first.
        bool read = (i == 0 || unzGoToNextFile(archive) == UNZ_OK) &&
                    unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
        if (read) {
            // The name's stored length, not its first NUL, says where it ends.
            stored.resize(qsizetype(info.size_filename));
            read = unzGetCurrentFileInfo64(archive, &info, stored.data(), uLong(stored.size()), nullptr, 0,
                                           nullptr, 0) == UNZ_OK;
        }
        if (!read || HasControlCharacter(stored)) {
            unzClose(archive);
            return false;
        }
        const QString name = ZipEntryName(stored);
        if (!name.isEmpty()) {
            const QString relative = ToFileSystemPath(name);
            const unsigned version = unsigned(info.version);
            const unsigned external = unsigned(info.external_fa);
            if (IsFolderEntry(name, ZipEntryAttributes(version, external))) {
                MakeEntryFolder(folder, relative);
            } else if (UnpackFile(archive, folder, relative, ZipEntryMode(version, external)) ==
                       Unpacked::kFailed) {
                unzClose(archive);
                return false;
            }
        }
        if (progress) {
            // Entries, not bytes, set the pace: with 4 entries the first gives 100*1/4/2 = 12 and
            // the last 50; an empty archive never reaches this division.
            progress(int(100 * (i + 1) / count) / 2);
        }
    }
    unzClose(archive);
    return true;
}
