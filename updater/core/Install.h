#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Everything one install needs to know, so that tests can point it at folders of their own.
struct InstallContext {
    // The downloaded zip package and its signed manifest, each read once.
    QString packagePath;
    QString manifestPath;
    // The raw 32-byte public key manifests must be signed with, as 64 hexadecimal digits.
    QByteArray publicKeyHex;
    // The version the launcher announced (its leading number): the package's signed version
    // must be exactly this one.
    qint32 announcedVersion = 0;
    // Reads the version the program folder's version library reports right now; nothing when
    // it cannot be read. Without a reader, no version is checked against the installed one.
    std::function<std::optional<qint32>()> installedVersion;
    // Where the launcher lives (with a trailing "/"); the install's folder "updateTemp/" is made here.
    QString programFolder;
    // The targets of entries below "Common Files\" and "System32\" (each with a trailing "/").
    QString commonFilesFolder;
    QString system32Folder;
    // The bytes the player may still write on the file system holding the folder; without it,
    // the system is asked.
    std::function<std::optional<quint64>(const QString& folder)> freeSpace;
    // Install-phase progress, 0 to 100, from the installing thread.
    std::function<void(int position)> progress;
    // Called once the package's bytes have passed the manifest's check, before any is unpacked;
    // tests change the package file there.
    std::function<void()> verified;
    // Called before and after every operation that changes a file outside the install's own
    // folder, with a running count from 0; tests end the process there to see what a crash leaves.
    std::function<void(int operation)> fileOperation;
    // Given the install's own folder once a good install no longer needs it, to remove when it
    // suits the caller (the old files' backups in it take a while to go: their blocks are freed);
    // without it, the install removes the folder before it returns. Either way a start that
    // finds the folder removes it.
    std::function<void(const QString& folder)> leftovers;
};

// The step an install failed at.
enum class InstallFailure {
    None,
    Interrupted,      // an earlier install in the folder was cut short and is not undone yet
    Manifest,         // the manifest unreadable, or not signed with the key
    Version,          // the signed version is not the announced one, or not above the installed one
    Package,          // the package unreadable, or not the bytes the manifest describes
    UpdateList,       // no readable update list in the package, or an invalid line in it
    NoSpace,          // not enough room for the new files beside the old ones
    TemporaryFolder,  // "updateTemp/" could not be made
    Unpack,           // a file to install could not be unpacked
    Replace,          // a changed file could not be put in place (all are back as they were)
    NotReached,       // every file in place, the version library still reports an older
                      // version (all are back as they were)
};

// The failure's name, for logs and the player's update record: "none", "manifest"...
const char* InstallFailureName(InstallFailure failure);

struct InstallOutcome {
    InstallFailure failure = InstallFailure::None;
    // For NoSpace: the bytes the new files need.
    quint64 neededBytes = 0;
};

// Verifies, unpacks what changed, and replaces it; every replaced file is put back when any
// step fails. `queue` receives the replacement queue (the files found changed, in replacement
// order).
InstallOutcome InstallPackage(const InstallContext& context, QStringList& queue);
// The same, true on success.
bool Install(const InstallContext& context, QStringList& queue);
