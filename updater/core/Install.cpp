#include "Install.h"

#include "DeleteList.h"
#include "ExtractPackage.h"
#include "FileOperations.h"
#include "FileReplacement.h"
#include "InstallTarget.h"
#include "PackageFile.h"
#include "PackageSignature.h"
#include "PublisherPath.h"
#include "UpdateList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes a folder and everything below it as far as it can, opening up folders that would
// keep their entries, and never following a link out of it. Bottom-up, by the C library's walk:
// thousands of entries are common, and each goes by one unlink.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DP) {
        ::rmdir(path);
    } else {
        ::unlink(path);
    }
    return 0;
}

// Folders the walk cannot read or empty are opened up first.
int OpenUpFolder(const char* path, const struct stat* info, int type, struct FTW*) {
    if ((type == FTW_D || type == FTW_DNR) && (info->st_mode & 0700) != 0700) {
        ::chmod(path, info->st_mode | 0700);
    }
    return 0;
}

void RemoveTree(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    constexpr int kOpenFolders = 16;
    ::nftw(native.constData(), OpenUpFolder, kOpenFolders, FTW_PHYS);
    ::nftw(native.constData(), RemoveEntry, kOpenFolders, FTW_PHYS | FTW_DEPTH);
}

void Report(const InstallContext& context, int position) {
    if (context.progress) {
        context.progress(position);
    }
}

}  // namespace

const char* InstallFailureName(InstallFailure failure) {
    switch (failure) {
        case InstallFailure::None:
            return "none";
        case InstallFailure::Signature:
            return "signature";
        case InstallFailure::TemporaryFolder:
            return "temporary folder";
        case InstallFailure::Unpack:
            return "unpack";
        case InstallFailure::UpdateList:
            return "update list";
        case InstallFailure::Replace:
            return "replace";
    }
    return "unknown";
}

bool Install(const InstallContext& context, QStringList& queue) {
    return InstallPackage(context, queue) == InstallFailure::None;
}

InstallFailure InstallPackage(const InstallContext& context, QStringList& queue) {
    queue.clear();
    const QString temporary = context.programFolder + "updateTemp/";
    // Each file is read once: the bytes checked are the bytes unpacked, whatever happens to the
    // files afterwards. Nothing of a package that is not the publisher's is unpacked.
    const std::optional<PackageBytes> package = ReadPackageFile(context.packagePath, kLargestPackageBytes);
    const std::optional<PackageBytes> signature =
        ReadPackageFile(context.signaturePath, kPackageSignatureBytes + 1);
    if (!package || !signature ||
        !VerifySignedPackage(package->view(), signature->view(), context.publicKeyHex)) {
        RemoveTree(temporary);
        return InstallFailure::Signature;
    }
    if (context.verified) {
        context.verified();
    }
    if (!QDir().mkpath(temporary)) {
        return InstallFailure::TemporaryFolder;
    }
    // Lists left by an install that was cut short must not pass for this package's.
    const QString updateList = temporary + "updatelst.htm";
    const QString deleteList = temporary + "deletelst.htm";
    QFile::remove(updateList);
    QFile::remove(deleteList);
    if (!ExtractPackage(package->view(), temporary, context.progress)) {
        RemoveTree(temporary);
        return InstallFailure::Unpack;
    }
    if (!ParseUpdateList(updateList, context.programFolder, temporary, queue)) {
        RemoveTree(temporary);
        return InstallFailure::UpdateList;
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
        replaced = !target.isEmpty() && replacement.stage(temporary + ToFileSystemPath(queue[i]), target);
    }
    replaced = replaced && replacement.commit();
    if (!replaced) {
        replacement.rollBack();
        RemoveTree(temporary);
        Report(context, 0);
        return InstallFailure::Replace;
    }
    replacement.finish();
    Report(context, 100);

    if (QFileInfo(deleteList).isFile()) {
        ApplyDeleteList(deleteList, context.programFolder, operations);
        QFile::remove(deleteList);
    }
    RemoveTree(temporary);
    return InstallFailure::None;
}
