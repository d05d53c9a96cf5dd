#include "InstanceGuard.h"

#include "platform/folders.h"
#include "platform/private_folder.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The runtime folder the session made for this user alone; one left in the environment by
// another account (sudo keeps it) or opened up to others is not.
bool IsOwnClosedFolder(const QString& folder) {
    struct stat status {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 022) == 0;
}

}  // namespace

QString InstanceGuard::lockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsOwnClosedFolder(runtime)) {
        return runtime;
    }
    const QString own = folders::localAppData() + QStringLiteral("/Vantor/run");
    return makePrivateFolder(own) ? own : QString();
}

InstanceGuard::InstanceGuard(const QString& name) {
    const QString folder = lockFolder();
    if (folder.isEmpty()) {
        return;
    }
    const QByteArray path = QFile::encodeName(folder + '/' + name + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        return;
    }
    // The lock goes with the descriptor, so a holder that dies frees it at once.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_state = State::Held;
}

InstanceGuard::~InstanceGuard() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
