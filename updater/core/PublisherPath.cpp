#include "PublisherPath.h"

#include <QStringList>

QString ToFileSystemPath(QStringView publisherPath) {
    QString path = publisherPath.toString();
    path.replace(u'\\', u'/');
    return path;
}

bool LeavesFolder(QStringView publisherPath) {
    const QString path = ToFileSystemPath(publisherPath);
    if (path.startsWith(u'/')) {
        return true;
    }
    if (path.size() >= 2 && path[1] == u':') {
        return true;
    }
    const QStringList components = path.split(u'/');
    return components.contains(QStringLiteral(".."));
}
