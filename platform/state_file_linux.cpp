#include "platform/state_file.h"

#include "platform/nofollow.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStateFile, "vek.platform.statefile", QtWarningMsg)

namespace state_file {

bool replace(const QString& path, const QByteArray& bytes) {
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
