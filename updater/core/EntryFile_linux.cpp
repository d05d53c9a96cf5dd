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

// The folder named by `components` below the open folder `from`, made where missing; -1 when a
// component cannot be made, is no folder, a symbolic link, "..", or holds a NUL.
int OpenBelow(int from, const QStringList& components) {
    int folder = ::dup(from);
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
        int next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            ::mkdirat(folder, name.constData(), 0755);
            next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        ::close(folder);
        folder = next;
    }
    return folder;
}

// Enough for the folders of any package; past it they are opened afresh rather than all kept.
constexpr qsizetype kMostOpenFolders = 64;

}  // namespace

EntryFolders::~EntryFolders() {
    for (const int descriptor : std::as_const(m_open)) {
        ::close(descriptor);
    }
}

int EntryFolders::open(const QString& relative) {
    if (const auto found = m_open.constFind(relative); found != m_open.cend()) {
        return *found;
    }
    if (m_open.size() >= kMostOpenFolders) {
        for (const int descriptor : std::as_const(m_open)) {
            ::close(descriptor);
        }
        m_open.clear();
    }
    const int root = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        return -1;
    }
    const int folder = OpenBelow(root, relative.split(u'/', Qt::SkipEmptyParts));
    ::close(root);
    if (folder >= 0) {
        m_open.insert(relative, folder);
    }
    return folder;
}

EntryFile::~EntryFile() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

bool EntryFile::create(EntryFolders& folders, const QString& relative) {
    QStringList components = relative.split(u'/', Qt::SkipEmptyParts);
    if (components.isEmpty() || !IsPlainComponent(components.last()) || relative.endsWith(u'/')) {
        return false;
    }
    const QByteArray leaf = QFile::encodeName(components.takeLast());
    const int folder = folders.open(components.join(u'/'));
    if (folder < 0) {
        return false;
    }
    constexpr int kNewFile = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    m_descriptor = ::openat(folder, leaf.constData(), kNewFile, 0600);
    // Whatever was there, a file or a link, is replaced rather than written through.
    if (m_descriptor < 0 && errno == EEXIST && ::unlinkat(folder, leaf.constData(), 0) == 0) {
        m_descriptor = ::openat(folder, leaf.constData(), kNewFile, 0600);
    }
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
