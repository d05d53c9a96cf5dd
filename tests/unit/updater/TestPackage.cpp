#include "TestPackage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <sys/stat.h>

namespace {

constexpr unsigned kHostUnix = 3u << 8;
constexpr unsigned kRegular = 0100000;
constexpr unsigned kFolder = 040000;

// UnixFile with mode 0644 passes 0100644: the owner write bit 0200 is set, so the low byte stays 0
// and the result is 0100644 shifted up 16 bits. A 0444 file gets 0x01 in the low byte, and a
// folder also gets 0x10.
unsigned UnixAttributes(unsigned mode) {
    // The low byte mirrors the mode as Unix packers write it: read-only, directory.
    unsigned low = (mode & 0200) ? 0 : 0x01;
    if ((mode & 0170000) == kFolder) {
        low |= 0x10;
    }
    return (mode << 16) | low;
}

// minizip takes a name as a C string: a name with a NUL goes in with 0x01 in its place, put
// back in the written bytes afterwards.
QByteArray StandInName(const QByteArray& name) {
    QByteArray standIn = name;
    standIn.replace('\0', '\x01');
    return standIn;
}

bool PutBackNames(const QString& path, const QList<ZipItem>& items) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    for (const ZipItem& item : items) {
        if (item.name.contains('\0')) {
            bytes.replace(StandInName(item.name), item.name);
        }
    }
    return file.seek(0) && file.write(bytes) == bytes.size();
}

}  // namespace

ZipItem WindowsFile(const QByteArray& name, const QByteArray& data) {
    return {name, data, 0, 0x20};
}

ZipItem WindowsFolder(const QByteArray& name) {
    return {name, {}, 0, 0x10};
}

ZipItem UnixFile(const QByteArray& name, const QByteArray& data, unsigned mode) {
    return {name, data, kHostUnix | 20, UnixAttributes(kRegular | mode)};
}

ZipItem UnixFolder(const QByteArray& name) {
    return {name, {}, kHostUnix | 20, UnixAttributes(kFolder | 0755)};
}

bool WriteZip(const QString& path, const QList<ZipItem>& items) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    bool written = true;
    for (const ZipItem& item : items) {
        zip_fileinfo info{};
        info.external_fa = item.externalAttributes;
        const int raw = item.wrongChecksum ? 1 : 0;
        const int method = item.wrongChecksum ? 0 : Z_DEFLATED;
        written =
            written &&
            zipOpenNewFileInZip4_64(zip, StandInName(item.name).constData(), &info, nullptr, 0, nullptr, 0,
                                    nullptr, method, Z_DEFAULT_COMPRESSION, raw, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, item.versionMadeBy, 0, 0) == ZIP_OK &&
            zipWriteInFileInZip(zip, item.data.constData(), unsigned(item.data.size())) == ZIP_OK;
        if (item.wrongChecksum) {
            const uLong crc =
                crc32(0, reinterpret_cast<const Bytef*>(item.data.constData()), uInt(item.data.size()));
            // A wrong-checksum item is stored raw, so its bytes land as given; the CRC recorded is
            // the true one with its lowest bit flipped, so a reader finds a mismatch.
            written = written && zipCloseFileInZipRaw64(zip, ZPOS64_T(item.data.size()), crc ^ 1) == ZIP_OK;
        } else {
            written = written && zipCloseFileInZip(zip) == ZIP_OK;
        }
    }
    // The zip is closed even after a failed entry, and names are put back only after a clean
    // close, since && stops at the first false.
    return zipClose(zip, nullptr) == ZIP_OK && written && PutBackNames(path, items);
}

QByteArray Md5Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

QByteArray UpdateLine(const QByteArray& name, const QByteArray& data) {
    return name + "," + Md5Hex(data) + "\r\n";
}
