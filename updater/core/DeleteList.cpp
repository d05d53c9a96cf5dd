/*
 * Decodes each list line with codepage::fromAnsi and keeps, as a path under the program folder,
 * only names NamesAFileBelow accepts.
 */
#include "DeleteList.h"

#include "ListLines.h"
#include "PublisherPath.h"
#include "platform/codepage.h"

QStringList DeletionsOf(const QByteArray& list, const QString& programFolder) {
    ListLines lines(list);
    QStringList paths;
    QByteArray line;
    while (lines.next(line)) {
        const QString name = codepage::fromAnsi(line);
        if (NamesAFileBelow(name)) {
            paths.append(programFolder + ToFileSystemPath(name));
        }
    }
    return paths;
}
