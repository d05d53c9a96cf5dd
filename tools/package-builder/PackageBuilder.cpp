/*
 * Builds an update package from a folder of new files and, optionally, the old folder it replaces.
 * Both folders are scanned into maps keyed by backslash names, so the lists and the zip come out
 * in the same sorted order. Every new file gets a "name,md5" line in updatelst.htm, written in the
 * requested code page, but only files that are new or changed are packed. With deleteMissing,
 * files gone from the new folder are listed in deletelst.htm. The zip is first written as ".part",
 * then read back through ReadPackage and checked by LintPackage, signed, renamed into place, and
 * given a manifest written through QSaveFile.
 */
#include "PackageBuilder.h"

#include "Signing.h"
#include "platform/codepage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

const QString kUpdateList = QStringLiteral("updatelst.htm");
const QString kDeleteList = QStringLiteral("deletelst.htm");
// The updater reads lists in text mode into a 128-byte buffer: a line and its line end, which that
// mode turns into one byte, must fit in 127 bytes, or the rest arrives as a line of its own.
constexpr qsizetype kLongestLine = 127;
// MD5 written as lowercase hex by toHex().
constexpr qsizetype kDigestDigits = 32;
// The updater verifies no larger package, so no entry of one is larger either.
constexpr quint64 kLargestEntry = quint64(1) << 30;
// Files are copied into the zip 64 KiB at a time instead of being read whole.
constexpr qint64 kChunk = 64 * 1024;

// "Version made by" (zip 2.0) and attributes for the host byte the updater tells apart.
constexpr uLong kMadeByUnix = (3 << 8) | 20;
// Host byte 0 in the upper byte, zip version 2.0 in the lower.
constexpr uLong kMadeByMsDos = 20;
// The Unix file-type bits of a regular file, in octal; unixMode adds the permission bits to them.
constexpr uLong kUnixRegularFile = 0100000;
// The updater makes a folder only for an entry whose attributes are exactly this MS-DOS value.
constexpr uLong kMsDosDirectory = 0x10;
// General-purpose flag bit 11 of the zip format marks an entry name as UTF-8.
constexpr uLong kUtf8NamesFlag = 1 << 11;

// A scanned file: its path on disk, hex MD5, permissions and modification time.
struct FolderFile {
    QString path;
    QByteArray md5;
    QFileDevice::Permissions permissions;
    QDateTime modified;
};
// By name on the wire, so the lists and the zip come out sorted the same way.
using FolderFiles = QMap<QString, FolderFile>;

// Takes the name by value so replace() works on a copy. For example, "bin/a.dll" becomes
// "bin\a.dll".
QString wireName(QString relative) {
    return relative.replace(u'/', u'\\');
}

QString fileSystemName(QString wire) {
    return wire.replace(u'\\', u'/');
}

QByteArray md5Hex(QIODevice& device) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    // An empty result means the device could not be read. It never equals a 32-digit digest, which
    // the lint relies on.
    return hash.addData(&device) ? hash.result().toHex() : QByteArray();
}

QByteArray fileMd5(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? md5Hex(file) : QByteArray();
}

bool scanFolder(const QString& folder, FolderFiles& files, QString& problem) {
    const QDir root(QDir(folder).absolutePath());
    // An empty path is refused before QDir can turn it into the current folder.
    if (folder.isEmpty() || !root.exists()) {
        problem = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    // Only files are listed, hidden ones included, in all subfolders. Folders are added later from
    // the file names.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Every file is hashed during the scan, and a single unreadable file stops the whole
        // build.
        const QByteArray md5 = fileMd5(path);
        if (md5.isEmpty()) {
            problem = QStringLiteral("%1 cannot be read").arg(path);
            return false;
        }
        const QFileInfo info = it.fileInfo();
        files.insert(wireName(root.relativeFilePath(path)),
                     {path, md5, info.permissions(), info.lastModified()});
    }
    return true;
}

bool fitsCodePage(const QString& name, int codePage) {
    const QByteArray bytes = codepage::fromUnicode(name, codePage);
    // A name passes only if it encodes to some bytes and decodes back unchanged. A name with a
    // character the code page lacks, or an empty name, is refused.
    return !bytes.isEmpty() && codepage::toUnicode(bytes, codePage) == name;
}

// Turns Qt permissions into a Unix mode. For example, owner read/write plus read for group and
// other gives 0100000|0400|0200|040|04 = 0100644.
uLong unixMode(QFileDevice::Permissions permissions) {
    static constexpr std::array<std::pair<QFileDevice::Permission, uLong>, 9> kBits = {{
        {QFileDevice::ReadOwner, 0400},
        {QFileDevice::WriteOwner, 0200},
        {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 040},
        {QFileDevice::WriteGroup, 020},
        {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},
        {QFileDevice::WriteOther, 02},
        {QFileDevice::ExeOther, 01},
    }};
    uLong mode = kUnixRegularFile;
    for (const auto& [permission, bit] : kBits) {
        if (permissions.testFlag(permission)) {
            mode |= bit;
        }
    }
    return mode;
}

tm_zip zipTime(const QDateTime& when) {
    // The zip's MS-DOS time starts in 1980.
    const QDateTime local = std::max(when.toLocalTime(), QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    tm_zip time{};
    time.tm_sec = uInt(local.time().second());
    time.tm_min = uInt(local.time().minute());
    time.tm_hour = uInt(local.time().hour());
    time.tm_mday = uInt(local.date().day());
    // QDate months run from 1, while tm_zip counts them from 0.
    time.tm_mon = uInt(local.date().month() - 1);
    time.tm_year = uInt(local.date().year());
    return time;
}

// Owns one minizip handle, opened in create mode. The destructor closes a handle that close() did
// not, so an early return still ends the file. It cannot be copied, because two copies would close
// the same handle.
class ZipWriter {
public:
    explicit ZipWriter(const QString& path)
        : m_zip(zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE)) {}
    ~ZipWriter() {
        if (m_zip) {
            zipClose(m_zip, nullptr);
        }
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool addFolder(const QString& name, const QDateTime& modified) {
        // A folder entry is stored without compression and without data, under the MS-DOS host
        // with attribute 0x10.
        return open(name, modified, 0, kMadeByMsDos, kMsDosDirectory) && zipCloseFileInZip(m_zip) == ZIP_OK;
    }

    bool addFile(const QString& name, const FolderFile& file) {
        QFile source(file.path);
        if (!source.open(QIODevice::ReadOnly) ||
            !open(name, file.modified, Z_DEFLATED, kMadeByUnix, unixMode(file.permissions) << 16)) {
            return false;
        }
        QByteArray chunk(kChunk, Qt::Uninitialized);
        qint64 read = 0;
        // read() returns -1 on error and ends the loop, so the error() check after it tells a
        // failed read from the end of the file.
        while ((read = source.read(chunk.data(), kChunk)) > 0) {
            if (zipWriteInFileInZip(m_zip, chunk.constData(), unsigned(read)) != ZIP_OK) {
                return false;
            }
        }
        return source.error() == QFileDevice::NoError && zipCloseFileInZip(m_zip) == ZIP_OK;
    }

    bool addBytes(const QString& name, const QByteArray& bytes) {
        // The lists come from memory; they get the current time and mode 0644.
        return open(name, QDateTime::currentDateTime(), Z_DEFLATED, kMadeByUnix,
                    (kUnixRegularFile | 0644) << 16) &&
               zipWriteInFileInZip(m_zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK &&
               zipCloseFileInZip(m_zip) == ZIP_OK;
    }

    bool close() {
        // Returns false when the handle never opened. Nulling it keeps the destructor from closing
        // a second time.
        const bool closed = m_zip && zipClose(m_zip, nullptr) == ZIP_OK;
        m_zip = nullptr;
        return closed;
    }

private:
    // Names go in UTF-8, which the updater's name detection never mistakes for another code
    // page; the lists stay in the OEM code page it reads them in.
    bool open(const QString& name, const QDateTime& modified, int method, uLong madeBy, uLong attributes) {
        const QByteArray utf8 = name.toUtf8();
        // The UTF-8 flag is set only when a byte is 0x80 or above, so an all-ASCII name carries no
        // flag.
        const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
        zip_fileinfo info{};
        info.tmz_date = zipTime(modified);
        info.external_fa = attributes;
        // -MAX_WBITS asks zlib for raw deflate data, the form a zip entry holds. A null handle,
        // left by a failed zipOpen64, makes every add fail.
        return m_zip && zipOpenNewFileInZip4_64(m_zip, utf8.constData(), &info, nullptr, 0, nullptr, 0,
                                                nullptr, method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy,
                                                ascii ? 0 : kUtf8NamesFlag, 0) == ZIP_OK;
    }

    // Null when zipOpen64 failed or after close().
    zipFile m_zip;
};

// Every folder above a packed file, parents first, each once.
QStringList foldersOf(const QStringList& names) {
    QStringList folders;
    for (const QString& name : names) {
        // Each prefix up to and including a backslash names a folder; a slash at index 0 is
        // skipped. For example, "a\b\c.txt" gives "a\" then "a\b\", so parents come first.
        for (qsizetype slash = name.indexOf(u'\\'); slash > 0; slash = name.indexOf(u'\\', slash + 1)) {
            const QString folder = name.left(slash + 1);
            if (!folders.contains(folder)) {
                folders.append(folder);
            }
        }
    }
    return folders;
}

bool writePackage(const QString& path, const FolderFiles& packed, const QByteArray& updateList,
                  const QByteArray& deleteList) {
    // Entries go in this order: folders, then files in map order, then updatelst.htm, then
    // deletelst.htm only when it holds any line. A failure returns at once and leaves the zip to
    // the destructor.
    ZipWriter zip(path);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& folder : foldersOf(packed.keys())) {
        if (!zip.addFolder(folder, now)) {
            return false;
        }
    }
    for (auto file = packed.cbegin(); file != packed.cend(); ++file) {
        if (!zip.addFile(file.key(), file.value())) {
            return false;
        }
    }
    if (!zip.addBytes(kUpdateList, updateList)) {
        return false;
    }
    if (!deleteList.isEmpty() && !zip.addBytes(kDeleteList, deleteList)) {
        return false;
    }
    return zip.close();
}

PackageResult refuse(PackageStatus status, const QString& reason) {
    return {status, reason};
}

// The updater would clean such a name into another one; the publisher meant something else.
std::optional<PackageResult> nameProblem(const QString& list, int line, const QString& name) {
    const QString where = QStringLiteral("%1 line %2: \"%3\"").arg(list).arg(line).arg(name);
    if (name.isEmpty()) {
        return refuse(PackageStatus::MalformedLine, where + QStringLiteral(" names no file"));
    }
    // Refused when the name starts with either slash or has a drive colon as its second character,
    // as in "C:x".
    if (name.startsWith(u'\\') || name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':')) {
        return refuse(PackageStatus::NameAbsolute, where + QStringLiteral(" is absolute"));
    }
    // Any ".." part is refused, whichever slash separates it, as in "a\..\..\b".
    if (fileSystemName(name).split(u'/').contains(QStringLiteral(".."))) {
        return refuse(PackageStatus::NameClimbsUp,
                      where + QStringLiteral(" climbs out of the program folder"));
    }
    return std::nullopt;
}

// The list's lines without their CRLF; nullopt when a line ends in anything else.
std::optional<QList<QByteArray>> listLines(const QByteArray& list) {
    // A list ending in "\r\n" splits into a last, empty part, which is dropped. Bytes after the
    // last '\n' mean an unterminated line. An empty list yields no lines and passes.
    QList<QByteArray> lines = list.split('\n');
    if (lines.takeLast().size() != 0) {
        return std::nullopt;
    }
    for (QByteArray& line : lines) {
        // A bare LF line end is refused.
        if (!line.endsWith('\r')) {
            return std::nullopt;
        }
        line.chop(1);
    }
    return lines;
}

std::optional<PackageResult> lineLengthProblem(const QString& list, int line, const QByteArray& bytes,
                                               int codePage) {
    // The +1 counts the line end that the updater's text mode turns into one byte. A 126-byte line
    // passes (127), a 127-byte line is refused, and the message names 126.
    if (bytes.size() + 1 <= kLongestLine) {
        return std::nullopt;
    }
    return refuse(
        PackageStatus::LineTooLong,
        QStringLiteral("%1 line %2 is %3 bytes, more than the %4 the updater reads before a line end: \"%5\"")
            .arg(list)
            .arg(line)
            .arg(bytes.size())
            .arg(kLongestLine - 1)
            .arg(codepage::toUnicode(bytes, codePage)));
}

bool isDigest(const QByteArray& digest) {
    // Only lowercase hex is accepted, the form toHex() writes.
    return digest.size() == kDigestDigits && std::all_of(digest.begin(), digest.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Checks each line in turn: its length, its commas, the form of the digest and the name rules. The
// line must then match a packed entry with the same digest, or a file with that digest in the old
// folder.
PackageResult lintUpdateList(const QByteArray& list, const QHash<QString, QByteArray>& packed,
                             const QString& oldFolder, int codePage) {
    const std::optional<QList<QByteArray>> lines = listLines(list);
    if (!lines) {
        return refuse(PackageStatus::MalformedLine,
                      kUpdateList + QStringLiteral(" has a line not ended by CRLF"));
    }
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QByteArray& line = lines->at(i);
        const int number = int(i + 1);
        if (auto problem = lineLengthProblem(kUpdateList, number, line, codePage)) {
            return *problem;
        }
        const qsizetype commas = line.count(',');
        // The digest holds no comma, so a second comma means the name holds one. The message shows
        // everything before the last comma.
        if (commas > 1) {
            return refuse(
                PackageStatus::NameWithComma,
                QStringLiteral("%1 line %2: \"%3\" holds a comma, and the updater splits the line at the "
                               "first one")
                    .arg(kUpdateList)
                    .arg(number)
                    .arg(codepage::toUnicode(line.left(line.lastIndexOf(',')), codePage)));
        }
        // With no comma, indexOf gives -1 and mid(0) takes the whole line, but the commas == 0
        // test refuses that line anyway.
        const qsizetype comma = line.indexOf(',');
        const QByteArray digest = line.mid(comma + 1);
        if (commas == 0 || !isDigest(digest)) {
            return refuse(PackageStatus::MalformedLine,
                          QStringLiteral("%1 line %2 is not \"name,digest\"").arg(kUpdateList).arg(number));
        }
        const QString name = codepage::toUnicode(line.left(comma), codePage);
        if (auto problem = nameProblem(kUpdateList, number, name)) {
            return *problem;
        }
        // value() gives an empty array for a name that was not packed, and an empty array never
        // equals the digest that isDigest has already accepted.
        const bool isPacked = packed.value(name) == digest;
        // Without an old folder, no line can count as unchanged.
        const bool unchanged =
            !oldFolder.isEmpty() && fileMd5(QDir(oldFolder).filePath(fileSystemName(name))) == digest;
        if (!isPacked && !unchanged) {
            return refuse(
                PackageStatus::EntryMissing,
                QStringLiteral("%1 line %2: \"%3\" is neither in the zip with its digest nor unchanged "
                               "from the old folder")
                    .arg(kUpdateList)
                    .arg(number)
                    .arg(name));
        }
    }
    // A default result means success; the callers check its status against Built.
    return {};
}

// Lines hold bare names and are checked for length and name rules only, not for whether the files
// exist.
PackageResult lintDeleteList(const QByteArray& list, int codePage) {
    const std::optional<QList<QByteArray>> lines = listLines(list);
    if (!lines) {
        return refuse(PackageStatus::MalformedLine,
                      kDeleteList + QStringLiteral(" has a line not ended by CRLF"));
    }
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const int number = int(i + 1);
        if (auto problem = lineLengthProblem(kDeleteList, number, lines->at(i), codePage)) {
            return *problem;
        }
        if (auto problem = nameProblem(kDeleteList, number, codepage::toUnicode(lines->at(i), codePage))) {
            return *problem;
        }
    }
    return {};
}

QString entryName(const QByteArray& bytes, int codePage) {
    // Stateless, so every name is decoded on its own.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(bytes);
    // Strict UTF-8 is tried first. A name with any invalid sequence, such as code-page bytes from
    // another tool, is decoded in the code page instead.
    return utf8.hasError() ? codepage::toUnicode(bytes, codePage) : name;
}

std::optional<PackageEntry> readEntry(unzFile zip, int codePage) {
    unz_file_info64 info{};
    // The first call reads only the sizes, so an entry over 1 GiB is refused before anything is
    // allocated for it.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kLargestEntry) {
        return std::nullopt;
    }
    QByteArray name(qsizetype(info.size_filename), '\0');
    // The second call fills a name buffer of exactly the reported length.
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
        return std::nullopt;
    }
    // version >> 8 keeps the host byte of "version made by".
    PackageEntry entry{entryName(name, codePage), {}, int(info.version >> 8), quint32(info.external_fa)};
    entry.bytes.resize(qsizetype(info.uncompressed_size));
    const int read =
        entry.bytes.isEmpty() ? 0 : unzReadCurrentFile(zip, entry.bytes.data(), unsigned(entry.bytes.size()));
    // Closing checks the CRC, and one more byte than stored means the size lied.
    char beyond = 0;
    // Reading one more byte must return 0, meaning the end of the data.
    const bool whole = read == entry.bytes.size() && unzReadCurrentFile(zip, &beyond, 1) == 0;
    if (unzCloseCurrentFile(zip) != UNZ_OK || !whole) {
        return std::nullopt;
    }
    return entry;
}

}  // namespace

std::optional<QList<PackageEntry>> ReadPackage(const QString& packagePath, int codePage) {
    // Returns nullopt when the zip cannot be opened, when any entry fails to read, or when
    // iteration stops on an error.
    const unzFile zip = unzOpen64(QFile::encodeName(packagePath).constData());
    if (!zip) {
        return std::nullopt;
    }
    // The guard closes the zip on every return, the early ones included.
    const auto closeZip = qScopeGuard([zip] { unzClose(zip); });
    QList<PackageEntry> entries;
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
        std::optional<PackageEntry> entry = readEntry(zip, codePage);
        if (!entry) {
            return std::nullopt;
        }
        entries.append(std::move(*entry));
    }
    // Any status other than the end of the list means iteration broke off.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        return std::nullopt;
    }
    return entries;
}

// Reads a package back and lints its lists. BuildPackage uses it on the zip it has just written,
// so a zip that does not read back is reported as WriteFailed.
PackageResult LintPackage(const QString& packagePath, const QString& oldFolder, int codePage) {
    const std::optional<QList<PackageEntry>> entries = ReadPackage(packagePath, codePage);
    if (!entries) {
        return refuse(PackageStatus::WriteFailed,
                      QStringLiteral("%1 does not read back as a zip").arg(packagePath));
    }
    QHash<QString, QByteArray> packed;
    std::optional<QByteArray> updateList;
    std::optional<QByteArray> deleteList;
    for (const PackageEntry& entry : *entries) {
        if (entry.name == kUpdateList) {
            updateList = entry.bytes;
        } else if (entry.name == kDeleteList) {
            deleteList = entry.bytes;
        } else {
            // Every other entry is hashed from its bytes as read back. A repeated name keeps the
            // last entry's digest.
            packed.insert(entry.name, QCryptographicHash::hash(entry.bytes, QCryptographicHash::Md5).toHex());
        }
    }
    // updatelst.htm is required; deletelst.htm is optional.
    if (!updateList) {
        return refuse(PackageStatus::EntryMissing, QStringLiteral("the zip holds no %1").arg(kUpdateList));
    }
    if (PackageResult result = lintUpdateList(*updateList, packed, oldFolder, codePage);
        result.status != PackageStatus::Built) {
        return result;
    }
    return deleteList ? lintDeleteList(*deleteList, codePage) : PackageResult{};
}

PackageResult BuildPackage(const PackageRequest& request) {
    // Whatever an earlier run left is gone, so a refusal never leaves a package that looks current.
    const QString manifestPath = request.packagePath + QStringLiteral(".manifest");
    QFile::remove(manifestPath);
    QFile::remove(request.packagePath);

    FolderFiles newFiles;
    FolderFiles oldFiles;
    QString problem;
    // The old folder is scanned only when given, and problem holds the message of whichever scan
    // failed.
    if (!scanFolder(request.newFolder, newFiles, problem) ||
        (!request.oldFolder.isEmpty() && !scanFolder(request.oldFolder, oldFiles, problem))) {
        return refuse(PackageStatus::FolderUnreadable, problem);
    }
    // An empty folder by mistake, with --delete-missing, would delete the whole program.
    if (newFiles.isEmpty()) {
        return refuse(PackageStatus::FolderUnreadable,
                      QStringLiteral("%1 holds no files").arg(request.newFolder));
    }

    QStringList deleted;
    if (request.deleteMissing) {
        // Without an old folder, oldFiles is empty and nothing is listed for deletion.
        for (const QString& name : oldFiles.keys()) {
            if (!newFiles.contains(name)) {
                deleted.append(name);
            }
        }
    }
    FolderFiles packed;
    QByteArray updateList;
    for (auto file = newFiles.cbegin(); file != newFiles.cend(); ++file) {
        const QString& name = file.key();
        // Compared without case, so a file such as "UpdateLst.htm" is refused as well.
        if (name.compare(kUpdateList, Qt::CaseInsensitive) == 0 ||
            name.compare(kDeleteList, Qt::CaseInsensitive) == 0) {
            return refuse(
                PackageStatus::ReservedName,
                QStringLiteral("\"%1\" in the new folder would take the place of a list").arg(name));
        }
        if (!fitsCodePage(name, request.codePage)) {
            return refuse(
                PackageStatus::NameOutsideCodePage,
                QStringLiteral("\"%1\" cannot be written in code page %2").arg(name).arg(request.codePage));
        }
        const auto old = oldFiles.constFind(name);
        // A file is packed only if it is missing from the old folder or its MD5 differs. Unchanged
        // files are still listed, and the lint finds them in the old folder.
        if (old == oldFiles.cend() || old->md5 != file->md5) {
            packed.insert(name, *file);
        }
        // Each line is "name,md5" plus CRLF in the code page, as in "bin\a.dll," followed by 32
        // hex digits.
        updateList += codepage::fromUnicode(name, request.codePage) + ',' + file->md5 + "\r\n";
    }
    QByteArray deleteList;
    for (const QString& name : deleted) {
        if (!fitsCodePage(name, request.codePage)) {
            return refuse(
                PackageStatus::NameOutsideCodePage,
                QStringLiteral("\"%1\" cannot be written in code page %2").arg(name).arg(request.codePage));
        }
        deleteList += codepage::fromUnicode(name, request.codePage) + "\r\n";
    }

    // Under another name until linted and signed, so that no half-written zip bears the package's name.
    const QString part = request.packagePath + QStringLiteral(".part");
    // Removes the .part file on every refusal from here on.
    auto removePart = qScopeGuard([&part] { QFile::remove(part); });
    if (!writePackage(part, packed, updateList, deleteList)) {
        return refuse(PackageStatus::WriteFailed, QStringLiteral("%1 cannot be written").arg(part));
    }
    // The zip is linted as read back from disk, not as it was meant to be written.
    if (PackageResult lint = LintPackage(part, request.oldFolder, request.codePage);
        lint.status != PackageStatus::Built) {
        return lint;
    }
    // An empty manifest means signing failed. The .part file is signed before the rename, which
    // moves the file without changing its bytes.
    const QByteArray manifest = SignedManifestOf(part, request.version, request.privateKeyHex);
    if (manifest.isEmpty()) {
        return refuse(PackageStatus::SigningFailed,
                      QStringLiteral("the package cannot be signed: the key must be an Ed25519 seed in 64 "
                                     "hexadecimal digits, the version a number from 0 up, the package at "
                                     "most 1 GiB"));
    }

    // QFile::rename does not overwrite an existing file, which is why the old package is removed
    // at the start.
    if (!QFile::rename(part, request.packagePath)) {
        return refuse(PackageStatus::WriteFailed,
                      QStringLiteral("%1 cannot be written").arg(request.packagePath));
    }
    // QSaveFile writes to a temporary file and replaces the manifest only on commit().
    QSaveFile manifestFile(manifestPath);
    if (!manifestFile.open(QIODevice::WriteOnly) || manifestFile.write(manifest) != manifest.size() ||
        !manifestFile.commit()) {
        // The renamed package is removed as well, so no package remains without its manifest.
        QFile::remove(request.packagePath);
        return refuse(PackageStatus::WriteFailed, QStringLiteral("%1 cannot be written").arg(manifestPath));
    }
    // The .part file has already been renamed, so there is nothing left for the guard to remove.
    removePart.dismiss();
    PackageResult built;
    // Packed counts only new or changed files, while listed counts every file in the new folder.
    built.packedFiles = int(packed.size());
    built.listedFiles = int(newFiles.size());
    built.deletedFiles = int(deleted.size());
    return built;
}
