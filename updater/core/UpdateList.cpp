#include "UpdateList.h"

#include "FileMd5.h"
#include "ListLines.h"
#include "PublisherPath.h"
#include "platform/codepage.h"

namespace {
constexpr qsizetype kLongestDigest = 63;
}

bool IsVersionLibrary(const QString& name) {
    return name.contains(u"Ostrel.dll") || name.contains(u"libOstrel.so");
}

bool ParseUpdateList(const QByteArray& list, const QString& programFolder, QStringList& queue) {
    queue.clear();
    ListLines lines(list);
    QStringList found;
    QByteArray line;
    while (lines.next(line)) {
        // A list saved with a blank line at its end is still the publisher's whole list.
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype comma = line.indexOf(',');
        if (comma < 0) {
            return false;
        }
        const QString name = codepage::fromAnsi(QByteArrayView(line).first(comma));
        const QByteArray digest = line.mid(comma + 1);
        if (digest.size() > kLongestDigest || !NamesAFileBelow(name)) {
            return false;
        }
        const QByteArray installed = FileMd5(programFolder + ToFileSystemPath(name));
        // A file that is not there is always fetched, whatever the list claims.
        if (installed.isEmpty() || installed != digest) {
            if (IsVersionLibrary(name)) {
                found.append(name);
            } else {
                found.prepend(name);
            }
        }
    }
    queue = found;
    return true;
}
