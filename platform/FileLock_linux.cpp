#include "platform/FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcFileLock, "vek.platform.filelock", QtWarningMsg)

namespace {

constexpr int kWaitMs = 5000;
constexpr int kPollMs = 2;

}  // namespace

FileLock::FileLock(const QString& filePath) {
    const QByteArray path = QFile::encodeName(filePath + QStringLiteral(".lock"));
    // Read access is enough for flock, so a lock file another account made readable still serves.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        qCInfo(lcFileLock, "%s not opened: error %d", path.constData(), errno);
        return;
    }
    // Polled rather than blocking, so that a holder that stopped without ending cannot hold
    // every later write, and the caller's thread, for good.
    const QDeadlineTimer deadline(kWaitMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
            qCInfo(lcFileLock, "%s not locked: error %d", path.constData(), errno);
            ::close(fd);
            return;
        }
        QThread::msleep(kPollMs);
    }
    m_fd = fd;
}

FileLock::~FileLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
