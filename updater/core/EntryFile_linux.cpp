#include "EntryFile.h"

#include "DurableFile.h"

#include <QFile>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A NUL would end the name early: "..\0" would reach the file system as "..".
bool IsPlainComponent(const QString& component) {
    return component != u"." && component != u".." && !component.contains(QChar(0));
}

// The folder named by `components` below `root`, made where missing, as an open descriptor; -1
// when a component cannot be made, is no folder, a symbolic link, "..", or holds a NUL.
int OpenFolder(const QString& root, const QStringList& components) {
    int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString& component : components) {
        if (folder < 0) {
            return -1;
        }
        if (component == u".") {
            continue;
        }
        if (!IsPlainComponent(component)) {
            ::close(folder);
            return -1;
        }
        const QByteArray name = QFile::encodeName(component);
        ::mkdirat(folder, name.constData(), 0755);
        const int next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    return folder;
}

}  // namespace

EntryFile::~EntryFile() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

bool EntryFile::create(const QString& root, const QString& relative) {
    QStringList components = relative.split(u'/', Qt::SkipEmptyParts);
    if (components.isEmpty() || !IsPlainComponent(components.last()) || relative.endsWith(u'/')) {
        return false;
    }
    const QByteArray leaf = QFile::encodeName(components.takeLast());
    const int folder = OpenFolder(root, components);
    if (folder < 0) {
        return false;
    }
    ::unlinkat(folder, leaf.constData(), 0);
    m_descriptor =
        ::openat(folder, leaf.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(folder);
    return m_descriptor >= 0;
}

bool EntryFile::write(const char* data, qsizetype size) {
    return WriteAll(m_descriptor, data, size);
}

bool EntryFile::close(unsigned mode) {
    const bool changed = ::fchmod(m_descriptor, mode_t(mode)) == 0;
    const bool closed = ::close(m_descriptor) == 0;
    m_descriptor = -1;
    return changed && closed;
}
