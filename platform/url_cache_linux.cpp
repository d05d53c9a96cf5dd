#include "url_cache.h"

#include "folders.h"

#include <QDirIterator>
#include <QFile>

namespace url_cache {

QString folder() {
    const QString cache = folders::cache();
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/Vantor/INetCache");
}

QList<Entry> entries() {
    const QString root = folder();
    if (root.isEmpty()) {
        return {};
    }
    const QString cookies = root + u'/' + kCookieFolder.toString() + u'/';
    QList<Entry> found;
    // Without FollowSymlinks the iterator lists a link but never walks into the folder it names.
    QDirIterator walk(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        found.append({path, path.startsWith(cookies)});
    }
    return found;
}

bool deleteEntry(const Entry& entry) {
    return QFile::remove(entry.path);
}

}  // namespace url_cache
