/*
 * Implements the durable-file helpers with POSIX calls. ReadAll and WriteAll retry after EINTR and
 * partial transfers, and CopyAll streams through them in 64 KiB pieces. The higher functions open
 * with O_NOFOLLOW, and O_EXCL where they create, so they never write through a link or into an
 * existing entry. WriteFileDurably depends on CreateFreshFile for its temporary file and on
 * SyncFolder to make the rename last.
 */
#include "DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteAll(int descriptor, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(size));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes with data left would loop forever, so it counts as a failure, as
        // an error does.
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

qint64 ReadAll(int descriptor, char* data, qint64 size) {
    qint64 filled = 0;
    while (filled < size) {
        const ssize_t read = ::read(descriptor, data + filled, size_t(size - filled));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return -1;
        }
        // Zero means end of file: the count so far is returned, so a caller compares it with
        // `size` to spot a short file.
        if (read == 0) {
            break;
        }
        filled += read;
    }
    return filled;
}

bool CopyAll(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = ReadAll(from, buffer, sizeof buffer);
        // Zero means the source is used up, which is success; -1 is an error. A short read that is
        // not zero is written out, and the next pass then sees the end.
        if (read <= 0) {
            return read == 0;
        }
        if (!WriteAll(to, buffer, read)) {
            return false;
        }
    }
}

void SyncFolder(const QString& folder) {
    // The folder is synced through a read-only descriptor on it; a folder that does not open is
    // left unsynced, and nothing is reported.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

int CreateFreshFile(const QByteArray& path) {
    // unlink() takes a link itself away, not what it points at.
    if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        return -1;
    }
    // Exclusive: if anything took the name since, this fails rather than write into it.
    return ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteFileDurably(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    // The temporary file sits in the target's own folder, so the rename stays on one file system
    // and replaces the target in one step.
    const QByteArray temporary = target + ".new";
    const int descriptor = CreateFreshFile(temporary);
    if (descriptor < 0) {
        return false;
    }
    bool written = WriteAll(descriptor, bytes.constData(), bytes.size()) && ::fsync(descriptor) == 0;
    // The result of close counts too, since a write error can surface only there; close runs
    // whether or not writing worked, so the descriptor is always released.
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    SyncFolder(QFileInfo(path).path());
    return true;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 limit) {
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // O_NONBLOCK keeps the open from waiting on a FIFO. fstat on the opened descriptor then
    // refuses anything but a regular file, and it checks the size of the very file that is read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit) {
        ::close(descriptor);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    const qint64 filled = ReadAll(descriptor, bytes.data(), bytes.size());
    ::close(descriptor);
    // A file cut short while it was read is not the file that was there.
    if (filled != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteCopy(const QString& source, const QString& destination, unsigned mode, const struct stat* owner,
               bool durable) {
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    const QByteArray target = QFile::encodeName(destination);
    // Created exclusively, without following a link, and readable only by the user while it is
    // filled; the final mode comes later.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool done = CopyAll(in, out);
    ::close(in);
    if (owner) {
        // Only a privileged updater can give a file away; otherwise it is already the owner's.
        [[maybe_unused]] const int ignored = ::fchown(out, owner->st_uid, owner->st_gid);
    }
    // The mode is set after the owner, since changing the owner may clear set-id bits that `mode`
    // asks for.
    done = done && ::fchmod(out, mode_t(mode)) == 0 && (!durable || ::fsync(out) == 0);
    done = ::close(out) == 0 && done;
    // On any failure the partial copy is removed; the source was closed already.
    if (!done) {
        ::unlink(target.constData());
    }
    return done;
}
