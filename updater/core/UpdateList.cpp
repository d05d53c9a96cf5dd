#include "UpdateList.h"

#include "FileMd5.h"
#include "ListLines.h"
#include "PublisherPath.h"
#include "platform/codepage.h"

#include <QFile>

namespace {
constexpr qsizetype kLongestDigest = 63;
}

bool IsVersionLibrary(const QString& name) {
    return name.contains(u"Ostrel.dll") || name.contains(u"libOstrel.so");
}

bool ParseUpdateList(const QString& listPath, const QString& programFolder, const QString& temporaryFolder,
                     QStringList& queue) {
    queue.clear();
    ListLines lines(listPath);
    if (!lines.open()) {
        return false;
    }
    QStringList found;
    QByteArray line;
    while (lines.next(line)) {
        const qsizetype comma = line.indexOf(',');
        if (comma < 0) {
            return false;
        }
        const QString name = codepage::fromAnsi(QByteArrayView(line).first(comma));
        const QByteArray digest = line.mid(comma + 1);
        if (digest.size() > kLongestDigest || name.isEmpty() || LeavesFolder(name)) {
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
        } else {
            QFile::remove(temporaryFolder + ToFileSystemPath(name));
        }
    }
    if (lines.failed()) {
        QFile::remove(listPath);
        return false;
    }
    queue = found;
    return true;
}
