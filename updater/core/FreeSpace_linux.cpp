/*
 * Answers the free-space question through statvfs: blocks free to unprivileged users times the
 * fragment size.
 */
#include "FreeSpace.h"

#include <QFile>

#include <sys/statvfs.h>

std::optional<quint64> FreeBytesFor(const QString& folder) {
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(folder).constData(), &status) != 0) {
        return std::nullopt;
    }
    return quint64(status.f_bavail) * quint64(status.f_frsize);
}
