#include "PackageFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CreatePackageFile(const QString& path, QFile& file) {
    const QByteArray native = QFile::encodeName(path);
    // unlink() takes a link itself away, not what it points at.
    if (::unlink(native.constData()) != 0 && errno != ENOENT) {
        return false;
    }
    // Exclusive: if anything took the name since, this fails rather than write into it.
    const int descriptor =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    if (!file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadPackageFile(const QString& path, qint64 limit) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit) {
        ::close(descriptor);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t read = ::read(descriptor, bytes.data() + filled, size_t(bytes.size() - filled));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        filled += read;
    }
    ::close(descriptor);
    // A file cut short while it was read is not the file that was announced.
    if (filled != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}
