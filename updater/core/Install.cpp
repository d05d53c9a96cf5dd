#include "Install.h"

#include "DeleteList.h"
#include "ExtractPackage.h"
#include "FileOperations.h"
#include "FileReplacement.h"
#include "InstallTarget.h"
#include "PackageSignature.h"
#include "PublisherPath.h"
#include "UpdateList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Removes a folder and everything below it as far as it can, opening up folders that would
// keep their entries, and never following a link out of it.
void RemoveTree(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir()) {
        QFile::remove(path);
        return;
    }
    QFile::setPermissions(path,
                          QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList entries =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        RemoveTree(path + "/" + entry);
    }
    QDir().rmdir(path);
}

void Report(const InstallContext& context, int position) {
    if (context.progress) {
        context.progress(position);
    }
}

}  // namespace

bool Install(const InstallContext& context, QStringList& queue) {
    queue.clear();
    const QString temporary = context.programFolder + "updateTemp/";
    // Nothing of a package that is not the publisher's is unpacked.
    if (!VerifyPackageSignature(context.packagePath, context.signaturePath, context.publicKeyHex)) {
        RemoveTree(temporary);
        return false;
    }
    if (!QDir().mkpath(temporary)) {
        return false;
    }
    // Lists left by an install that was cut short must not pass for this package's.
    const QString updateList = temporary + "updatelst.htm";
    const QString deleteList = temporary + "deletelst.htm";
    QFile::remove(updateList);
    QFile::remove(deleteList);
    if (!ExtractPackage(context.packagePath, temporary, context.progress) ||
        !ParseUpdateList(updateList, context.programFolder, temporary, queue)) {
        RemoveTree(temporary);
        return false;
    }
    QFile::remove(updateList);

    // Made after unpacking, so no name from the package can fall on it.
    QTemporaryDir backups(temporary + "backup-XXXXXX");
    FileOperations operations(context.fileOperation);
    FileReplacement replacement(backups.path(), operations);
    bool replaced = backups.isValid();
    for (qsizetype i = 0; replaced && i < queue.size(); ++i) {
        Report(context, int(50 + 50 * i / queue.size()));
        const QString target = InstallTarget(queue[i], context);
        replaced = !target.isEmpty() && replacement.replace(temporary + ToFileSystemPath(queue[i]), target);
    }
    if (!replaced) {
        replacement.rollBack();
        RemoveTree(temporary);
        Report(context, 0);
        return false;
    }
    replacement.finish();
    Report(context, 100);

    if (QFileInfo(deleteList).isFile()) {
        ApplyDeleteList(deleteList, context.programFolder, operations);
        QFile::remove(deleteList);
    }
    RemoveTree(temporary);
    return true;
}
