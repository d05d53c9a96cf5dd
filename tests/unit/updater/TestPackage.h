#pragma once

#include "FileTree.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Real zips and program folders for the install tests.

struct ZipItem {
    QByteArray name;  // the stored bytes, NULs included
    QByteArray data;
    unsigned versionMadeBy = 0;  // the host in the high byte
    unsigned externalAttributes = 0;
    bool wrongChecksum = false;
};

// A file or folder as a Windows packer stores it: host 0, attributes in the low byte.
ZipItem WindowsFile(const QByteArray& name, const QByteArray& data);
ZipItem WindowsFolder(const QByteArray& name);
// A file or folder as a Unix packer stores it: host 3, the mode in the high 16 bits.
ZipItem UnixFile(const QByteArray& name, const QByteArray& data, unsigned mode);
ZipItem UnixFolder(const QByteArray& name);

// Writes the zip with minizip; stored when `wrongChecksum`, so the bytes read back whole.
bool WriteZip(const QString& path, const QList<ZipItem>& items);

// An update list line naming the file and the digest of `data`.
QByteArray UpdateLine(const QByteArray& name, const QByteArray& data);
QByteArray Md5Hex(const QByteArray& data);
