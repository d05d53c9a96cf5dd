/*
 * Checks and converts the relative paths the publisher supplies. Backslashes become '/' before any
 * splitting, so "..\x" yields a ".." component.
 */
#include "PublisherPath.h"

#include <QStringList>

#include <algorithm>

QString ToFileSystemPath(QStringView publisherPath) {
    QString path = publisherPath.toString();
    path.replace(u'\\', u'/');
    return path;
}

bool LeavesFolder(QStringView publisherPath) {
    // The file system stops a name at a NUL, so "..\0" would climb though no component is "..".
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    if (std::any_of(publisherPath.begin(), publisherPath.end(), isControl)) {
        return true;
    }
    const QString path = ToFileSystemPath(publisherPath);
    if (path.startsWith(u'/')) {
        return true;
    }
    // A second character of ':' marks a drive such as "C:"; any path shaped like "a:b" is refused
    // as well.
    if (path.size() >= 2 && path[1] == u':') {
        return true;
    }
    const QStringList components = path.split(u'/');
    // "a\..\..\b" splits into a, .., .., b and is refused.
    return components.contains(QStringLiteral(".."));
}

bool NamesAFileBelow(QStringView publisherPath) {
    if (publisherPath.isEmpty() || LeavesFolder(publisherPath)) {
        return false;
    }
    const QStringList components = ToFileSystemPath(publisherPath).split(u'/', Qt::SkipEmptyParts);
    // Empty components are skipped, so ".//." leaves only "." parts and names nothing below the
    // folder.
    return std::any_of(components.begin(), components.end(),
                       [](const QString& part) { return part != u"."; });
}
