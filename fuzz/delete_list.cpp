// The package's delete list against a program folder: it may delete only below that folder.
#include "DeleteList.h"
#include "FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir scratch;
    const QString program = scratch.filePath(QStringLiteral("program/"));
    const QString outside = scratch.filePath(QStringLiteral("outside.txt"));
    const QString list = scratch.filePath(QStringLiteral("lists/deletelst.htm"));
    FuzzCheck(QDir().mkpath(program + QStringLiteral("sub")) &&
                  QDir().mkpath(scratch.filePath(QStringLiteral("lists"))),
              "the harness could not make its folders");
    for (const QString& name : {QStringLiteral("old.txt"), QStringLiteral("sub/gone.dll")}) {
        FuzzWriteFile(program + name, "x");
    }
    FuzzWriteFile(outside, "x");
    FuzzWriteFile(list, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    int announced = 0;
    FileOperations operations(
        [&](int operation) { FuzzCheck(operation == announced++, "operations announced out of order"); });
    ApplyDeleteList(list, program, operations);

    FuzzCheck(announced == operations.count() && announced % 2 == 0,
              "an operation not announced before and after");
    FuzzCheck(QFile::exists(outside) && QFile::exists(list), "a file outside the program folder was deleted");
    FuzzCheck(QDir(program).exists(), "the program folder itself was deleted");
    return 0;
}
