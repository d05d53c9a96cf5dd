// The package's delete list against a program folder: it may name only files below that folder.
#include "DeleteList.h"
#include "FuzzCheck.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString program = QStringLiteral("/games/vek/");
    const QString programPath = QDir::cleanPath(program);
    const QStringList paths =
        DeletionsOf(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), program);
    for (const QString& path : paths) {
        FuzzCheck(path.startsWith(program), "a deletion not built on the program folder");
        FuzzCheck(QDir::cleanPath(path).startsWith(programPath + u'/'),
                  "a deletion outside the program folder, or the folder itself");
    }
    return 0;
}
