#include "private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool makePrivateFolder(const QString& path) {
    // A trailing "/" would make the no-follow open below follow a link after all.
    const QString folder = QDir::cleanPath(path);
    if (folder.isEmpty() || !QDir().mkpath(QFileInfo(folder).absolutePath())) {
        return false;
    }
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Checked and tightened on the open folder itself, so nothing can be swapped in between.
    struct stat status {};
    const bool isPrivate = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) &&
                           status.st_uid == ::geteuid() &&
                           ((status.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return isPrivate;
}

QString makePrivateTemporaryFolder(const QString& parent, const QString& prefix) {
    QByteArray name = QFile::encodeName(parent + u'/' + prefix) + "XXXXXX";
    // mkdtemp makes the folder with mode 0700 under a name that did not exist.
    if (::mkdtemp(name.data()) == nullptr) {
        return {};
    }
    return QFile::decodeName(name);
}
