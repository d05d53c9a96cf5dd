#pragma once

#include <QByteArrayView>

#include <unzip.h>

// A zip archive read by minizip from bytes in memory instead of from its file, so that the
// archive unpacked is the very one whose signature was checked. The bytes must outlive the
// object, and the object the archive it opened.
class ZipInMemory {
public:
    explicit ZipInMemory(QByteArrayView bytes) : m_bytes(bytes) {}
    ZipInMemory(const ZipInMemory&) = delete;
    ZipInMemory& operator=(const ZipInMemory&) = delete;

    // The archive, to be closed with unzClose; null when the bytes are no zip. Once only.
    unzFile open();

    // minizip's file functions, on the stream open() hands it.
    qint64 read(void* buffer, qint64 size);
    quint64 tell() const { return m_position; }
    bool seek(quint64 offset, int origin);

private:
    QByteArrayView m_bytes;
    quint64 m_position = 0;
};
