#include "platform/state_file.h"

#include "platform/nofollow.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStateFile, "vek.platform.statefile", QtWarningMsg)

namespace state_file {

namespace {

// Reads to the end but never more than kMostBytes + 1 bytes: the size fstat gave may be stale, and
// one byte past the cap is enough to know the file has grown beyond it.
std::optional<QByteArray> readAtMostTheCap(int fd, qsizetype sizeSeen) {
    QByteArray bytes(qMin(sizeSeen, kMostBytes) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > kMostBytes) {
                return std::nullopt;
            }
            bytes.resize(qMin(2 * filled, kMostBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            bytes.truncate(filled);
            return bytes;
        }
        filled += got;
    }
}

}  // namespace

std::optional<QByteArray> read(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        // Non-blocking so that a pipe without a writer is opened at once, to be turned away below;
        // no controlling terminal should a terminal have been left at the path.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return QByteArray();
        }
        qCInfo(lcStateFile, "%s not opened: error %d", name.constData(), errno);
        return std::nullopt;
    }
    // What was opened is checked, not the path, which may have changed since.
    struct stat status {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        qCInfo(lcStateFile, "%s is no plain file", name.constData());
    } else if (status.st_size > kMostBytes || !(bytes = readAtMostTheCap(fd, status.st_size))) {
        qCInfo(lcStateFile, "%s too large or not read", name.constData());
    }
    ::close(fd);
    return bytes;
}

bool replace(const QString& path, const QByteArray& bytes) {
    if (bytes.size() > kMostBytes) {
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat old {};
    const bool exists = ::lstat(name.constData(), &old) == 0;
    if (exists ? !S_ISREG(old.st_mode) : errno != ENOENT) {
        qCInfo(lcStateFile, "%s is no plain file: not written", name.constData());
        return false;
    }
    // Named like the file so that it lands in the same folder, where the rename is atomic.
    const QByteArray temporary =
        name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    QFile file;
    if (!openForWritingNoFollow(file, QFile::decodeName(temporary))) {
        return false;
    }
    // The permissions come before the bytes, so that a file the player keeps private is never
    // readable by others, not even while it is written.
    bool written = (!exists || ::fchmod(file.handle(), old.st_mode & 0777) == 0) &&
                   file.write(bytes) == bytes.size() && ::fsync(file.handle()) == 0;
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    // rename() replaces a link that appeared at the path since the check above, never its target.
    if (!written || ::rename(temporary.constData(), name.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

}  // namespace state_file
