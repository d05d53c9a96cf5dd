// The package's update list against a program folder: nothing it queues or deletes may lie
// outside the folders it is read against.
#include "FuzzCheck.h"
#include "UpdateList.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Installed files a list may name; "a.dll" holds "A1", whose digest the seeds and the
// dictionary carry so that the "already current" branch is reached.
const QStringList kInstalled = {QStringLiteral("a.dll"), QStringLiteral("libOstrel.so"),
                                QStringLiteral("sub/c.dll")};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir scratch;
    const QString program = scratch.filePath(QStringLiteral("program/"));
    const QString outside = scratch.filePath(QStringLiteral("outside.dll"));
    FuzzCheck(QDir().mkpath(program + QStringLiteral("sub")), "the harness could not make its folders");
    for (const QString& name : kInstalled) {
        FuzzWriteFile(program + name, "A1");
    }
    FuzzWriteFile(outside, "A1");

    QStringList queue;
    const bool valid = ParseUpdateList(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), program, queue);
    FuzzCheck(valid || queue.isEmpty(), "a refused list that queues files");
    const QString programPath = QDir::cleanPath(program);
    for (const QString& name : queue) {
        const QString path = QDir::cleanPath(program + QString(name).replace(u'\\', u'/'));
        FuzzCheck(!name.isEmpty() && path.startsWith(programPath + u'/'),
                  "a queued name outside the program folder, or the folder itself");
    }
    // The version library goes last, so the reported version changes only once all else is new.
    bool libraryQueued = false;
    for (const QString& name : queue) {
        libraryQueued = libraryQueued || IsVersionLibrary(name);
        FuzzCheck(!libraryQueued || IsVersionLibrary(name), "a file queued after the version library");
    }
    FuzzCheck(FuzzReadFile(outside) == "A1", "a file outside the folders was touched");
    return 0;
}
