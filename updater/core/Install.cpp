#include "Install.h"

#include "DeleteList.h"
#include "DurableFile.h"
#include "FileOperations.h"
#include "FileReplacement.h"
#include "FreeSpace.h"
#include "InstallJournal.h"
#include "InstallTarget.h"
#include "PackageArchive.h"
#include "PackageFile.h"
#include "PackageManifest.h"
#include "PublisherPath.h"
#include "UpdateList.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcInstall, "vek.updater.install", QtWarningMsg)

const QString kUpdateList = QStringLiteral("updatelst.htm");
const QString kDeleteList = QStringLiteral("deletelst.htm");
// A list names each file on a line of at most 127 bytes: room for a few hundred thousand.
constexpr qint64 kLargestListBytes = qint64(32) << 20;
// What a file costs on disk beyond its bytes: its last block rounded up and its inode.
constexpr quint64 kBlockBytes = 4096;
// The journal, the folders and what the system keeps for itself.
constexpr quint64 kSpareBytes = quint64(1) << 20;

void Report(const InstallContext& context, int position) {
    if (context.progress) {
        context.progress(position);
    }
}

InstallOutcome Failed(InstallFailure failure) {
    return {failure, 0};
}

// The room the unpacked files take beside the old ones: the old stay until the new are in place.
quint64 NeededBytes(const PackageArchive& archive, const QStringList& relatives) {
    quint64 needed = kSpareBytes;
    for (const QString& relative : relatives) {
        needed +=
            (archive.unpackedSize(relative) + kBlockBytes - 1) / kBlockBytes * kBlockBytes + kBlockBytes;
    }
    return needed;
}

}  // namespace

const char* InstallFailureName(InstallFailure failure) {
    switch (failure) {
        case InstallFailure::None:
            return "none";
        case InstallFailure::Interrupted:
            return "interrupted install";
        case InstallFailure::Manifest:
            return "manifest";
        case InstallFailure::Version:
            return "version";
        case InstallFailure::Package:
            return "package";
        case InstallFailure::UpdateList:
            return "update list";
        case InstallFailure::NoSpace:
            return "no space";
        case InstallFailure::TemporaryFolder:
            return "temporary folder";
        case InstallFailure::Unpack:
            return "unpack";
        case InstallFailure::Replace:
            return "replace";
        case InstallFailure::NotReached:
            return "version not reached";
    }
    return "unknown";
}

bool Install(const InstallContext& context, QStringList& queue) {
    return InstallPackage(context, queue).failure == InstallFailure::None;
}

InstallOutcome InstallPackage(const InstallContext& context, QStringList& queue) {
    queue.clear();
    const InstallFolder folder(context.programFolder);
    // Its backups are the only copy of some old files until it is undone.
    if (QFileInfo::exists(folder.journal())) {
        return Failed(InstallFailure::Interrupted);
    }
    // Each file is read once: the bytes checked are the bytes unpacked, whatever happens to the
    // files afterwards. Nothing of a package that is not the publisher's is unpacked.
    const std::optional<QByteArray> manifestFile =
        ReadRegularFile(context.manifestPath, kLargestManifestBytes);
    const std::optional<PackageManifest> manifest =
        manifestFile ? ReadSignedManifest(*manifestFile, context.publicKeyHex) : std::nullopt;
    if (!manifest) {
        return Failed(InstallFailure::Manifest);
    }
    const std::optional<qint32> installed =
        context.installedVersion ? context.installedVersion() : std::optional<qint32>();
    if (CheckManifestVersion(manifest->version, context.announcedVersion, installed) !=
        VersionRefusal::None) {
        qCInfo(lcInstall, "signed version %d, announced %d, installed %d", manifest->version,
               context.announcedVersion, installed.value_or(-1));
        return Failed(InstallFailure::Version);
    }
    const std::optional<PackageBytes> package = ReadPackageFile(context.packagePath, kLargestPackageBytes);
    if (!package || !MatchesManifest(package->view(), *manifest)) {
        return Failed(InstallFailure::Package);
    }
    if (context.verified) {
        context.verified();
    }

    PackageArchive archive(package->view());
    if (!archive.open()) {
        return Failed(InstallFailure::Unpack);
    }
    const std::optional<QByteArray> updateList = archive.read(kUpdateList, kLargestListBytes);
    if (!updateList || !ParseUpdateList(*updateList, context.programFolder, queue)) {
        return Failed(InstallFailure::UpdateList);
    }
    QStringList deletions;
    if (archive.contains(kDeleteList)) {
        const std::optional<QByteArray> deleteList = archive.read(kDeleteList, kLargestListBytes);
        if (!deleteList) {
            return Failed(InstallFailure::Unpack);
        }
        deletions = DeletionsOf(*deleteList, context.programFolder);
    }

    // Only what the list says is changed is unpacked: the rest would be written out to be
    // thrown away, thousands of files of a large package among them.
    QStringList relatives;
    QList<PlannedFile> files;
    for (const QString& name : std::as_const(queue)) {
        const QString relative = ToFileSystemPath(name);
        const QString target = InstallTarget(name, context);
        if (target.isEmpty() || !archive.contains(relative)) {
            return Failed(InstallFailure::Replace);
        }
        relatives.append(relative);
        files.append({folder.unpacked() + relative, target});
    }
    // A package that changes nothing touches nothing, and brings no other version than there is.
    if (files.isEmpty() && deletions.isEmpty()) {
        if (installed && *installed < context.announcedVersion) {
            qCInfo(lcInstall, "nothing to replace, and the installed version %d is below the announced %d",
                   *installed, context.announcedVersion);
            return Failed(InstallFailure::NotReached);
        }
        Report(context, 100);
        return {};
    }
    const quint64 needed = NeededBytes(archive, relatives);
    const std::optional<quint64> free =
        context.freeSpace ? context.freeSpace(context.programFolder) : FreeBytesFor(context.programFolder);
    if (free && *free < needed) {
        qCInfo(lcInstall, "%llu bytes free, %llu needed", static_cast<unsigned long long>(*free),
               static_cast<unsigned long long>(needed));
        return {InstallFailure::NoSpace, needed};
    }

    RemoveTemporaryTree(folder.root);
    if (!QDir().mkpath(folder.root)) {
        return Failed(InstallFailure::TemporaryFolder);
    }
    const qsizetype count = relatives.size();
    if (!archive.unpack(relatives, folder.unpacked(),
                        [&](qsizetype unpacked) { Report(context, int(100 * unpacked / count) / 2); })) {
        RemoveTemporaryTree(folder.root);
        return Failed(InstallFailure::Unpack);
    }

    FileOperations operations(context.fileOperation);
    FileReplacement replacement(folder, operations);
    const bool replaced = replacement.stage(files, deletions, [&](qsizetype index) {
        Report(context, int(50 + 50 * index / count));
    }) && replacement.commit();
    InstallFailure failure = replaced ? InstallFailure::None : InstallFailure::Replace;
    if (replaced && context.installedVersion) {
        // The launcher compares the version library's answer with the announcement at every
        // start: short of it, it would hand over for the same update again and again.
        const std::optional<qint32> reached = context.installedVersion();
        if (!reached || *reached < context.announcedVersion) {
            qCInfo(lcInstall, "the installed version library reports %d, below the announced %d",
                   reached.value_or(-1), context.announcedVersion);
            failure = InstallFailure::NotReached;
        }
    }
    if (failure == InstallFailure::None && !replacement.markCommitted()) {
        failure = InstallFailure::Replace;
    }
    if (failure != InstallFailure::None) {
        // What cannot be put back now stays in the journal for the next start to put back.
        if (replacement.rollBack()) {
            RemoveTemporaryTree(folder.root);
        }
        Report(context, 0);
        return Failed(failure);
    }
    if (replacement.complete()) {
        if (context.leftovers) {
            context.leftovers(folder.root);
        } else {
            RemoveTemporaryTree(folder.root);
        }
    }
    Report(context, 100);
    return {};
}
