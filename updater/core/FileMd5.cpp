/*
 * Hashes the file in 64 KiB pieces, so memory stays fixed whatever its size; a failed read
 * anywhere gives the empty result, never a partial hash.
 */
#include "FileMd5.h"

#include <QCryptographicHash>
#include <QFile>

namespace {
constexpr qint64 kPieceSize = 64 * 1024;
}

QByteArray FileMd5(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray piece(kPieceSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read < 0) {
            return {};
        }
        if (read == 0) {
            break;
        }
        hash.addData(QByteArrayView(piece.data(), read));
    }
    return hash.result().toHex();
}
