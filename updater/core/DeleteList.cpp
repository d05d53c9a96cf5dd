#include "DeleteList.h"

#include "ListLines.h"
#include "PublisherPath.h"
#include "platform/codepage.h"

#include <QFile>

void ApplyDeleteList(const QString& listPath, const QString& programFolder, FileOperations& operations) {
    ListLines lines(listPath);
    if (!lines.open()) {
        return;
    }
    QByteArray line;
    while (lines.next(line)) {
        const QString name = codepage::fromAnsi(line);
        // An empty line would name the program folder itself.
        if (name.isEmpty() || LeavesFolder(name)) {
            continue;
        }
        const QString path = programFolder + ToFileSystemPath(name);
        operations.run([&] { return QFile::remove(path); });
    }
}
