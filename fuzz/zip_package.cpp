// The update package: its entries' names and attributes as stored, and the archive read and unpacked,
// either as the fuzz bytes themselves or as a zip minizip writes from entries they describe.
// Whatever the archive holds, nothing may land outside the unpacking folder.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "PackageArchive.h"
#include "ZipEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <minizip/zip.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMostEntries = 8;

struct Entry {
    QByteArray name;
    unsigned versionMadeBy = 0;
    unsigned externalAttributes = 0;
    QByteArray data;
};

unsigned number(const QByteArray& bytes) {
    unsigned value = 0;
    for (const char byte : bytes) {
        value = (value << 8) | static_cast<unsigned char>(byte);
    }
    return value;
}

// Each entry: its name up to a NUL, two bytes "version made by", four bytes of external
// attributes, then its data up to a NUL.
QList<Entry> entriesOf(FuzzInput& input) {
    QList<Entry> entries;
    while (!input.atEnd() && entries.size() < kMostEntries) {
        Entry entry;
        entry.name = input.field();
        entry.versionMadeBy = number(input.take(2));
        entry.externalAttributes = number(input.take(4));
        entry.data = input.field();
        entries.append(entry);
    }
    return entries;
}

// True when walking the name's components from the folder ever goes above it.
bool climbsOut(const QString& name) {
    static const QRegularExpression kSeparators(QStringLiteral("[\\\\/]"));
    int depth = 0;
    for (const QString& component : name.split(kSeparators)) {
        if (component == u"..") {
            --depth;
        } else if (!component.isEmpty() && component != u".") {
            ++depth;
        }
        if (depth < 0) {
            return true;
        }
    }
    return false;
}

void checkEntry(const Entry& entry) {
    const QString name = ZipEntryName(entry.name);
    FuzzCheck(name.size() <= 260, "an entry name over its limit");
    FuzzCheck(!name.startsWith(u'\\') && !name.startsWith(u'/'), "an entry name from the root");
    FuzzCheck(!climbsOut(name), "an entry name that climbs out of its folder");
    HasControlCharacter(entry.name);
    IsFolderEntry(name, ZipEntryAttributes(entry.versionMadeBy, entry.externalAttributes));
    const unsigned mode = ZipEntryMode(entry.versionMadeBy, entry.externalAttributes);
    FuzzCheck((mode & 0600) == 0600 && mode <= 07777, "an unpacked file the owner cannot read and write");
}

QByteArray zipOf(const QList<Entry>& entries, const QString& path) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    FuzzCheck(zip != nullptr, "minizip could not start an archive");
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        info.external_fa = entry.externalAttributes;
        const bool written =
            zipOpenNewFileInZip4_64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, entry.versionMadeBy, 0, 0) == ZIP_OK &&
            zipWriteInFileInZip(zip, entry.data.constData(), static_cast<unsigned>(entry.data.size())) ==
                ZIP_OK &&
            zipCloseFileInZip(zip) == ZIP_OK;
        FuzzCheck(written, "minizip could not write an entry");
    }
    FuzzCheck(zipClose(zip, nullptr) == ZIP_OK, "minizip could not finish an archive");
    return FuzzReadFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("unpacked"));
    const QString zipPath = scratch.filePath(QStringLiteral("package.zip"));
    FuzzInput input(data, size);
    // The first byte says how the rest is read: odd, as entries to pack; even, as an archive.
    const bool generated = (number(input.take(1)) & 1) != 0;
    QByteArray package;
    if (generated) {
        const QList<Entry> entries = entriesOf(input);
        for (const Entry& entry : entries) {
            checkEntry(entry);
        }
        package = zipOf(entries, zipPath);
        QFile::remove(zipPath);
    } else {
        package = input.rest();
    }

    PackageArchive archive(package);
    if (archive.open()) {
        for (const QString& name : archive.files()) {
            FuzzCheck(archive.contains(name) && !climbsOut(name),
                      "a file name that climbs out of its folder");
            archive.read(name, 1024);
        }
        const qsizetype files = archive.files().size();
        archive.unpack(archive.files(), folder, [files](qsizetype unpacked) {
            FuzzCheck(unpacked > 0 && unpacked <= files, "more unpacked than the package holds");
        });
    }

    QDirIterator it(scratch.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        FuzzCheck(path == folder || path.startsWith(folder + u'/'), "an entry unpacked outside its folder");
    }
    QDir(folder).removeRecursively();
    return 0;
}
