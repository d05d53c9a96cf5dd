#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Everything one install needs to know, so that tests can point it at folders of their own.
struct InstallContext {
    // The downloaded zip package and its detached Ed25519 signature (64 raw bytes), each read once.
    QString packagePath;
    QString signaturePath;
    // The raw 32-byte public key packages must be signed with, as 64 hexadecimal digits.
    QByteArray publicKeyHex;
    // Where the launcher lives (with a trailing "/"); the temporary folder "updateTemp/" is made here.
    QString programFolder;
    // The targets of entries naming "common files" and "system32" (each with a trailing "/").
    QString commonFilesFolder;
    QString system32Folder;
    // Install-phase progress, 0 to 100, from the installing thread.
    std::function<void(int position)> progress;
    // Called once the package's bytes have passed the signature check, before any is unpacked;
    // tests change the package file there.
    std::function<void()> verified;
    // Called before and after every operation that changes a file outside the temporary folder,
    // with a running count from 0; tests end the process there to see what a crash leaves.
    std::function<void(int operation)> fileOperation;
};

// The step an install failed at.
enum class InstallFailure {
    None,
    Signature,        // the package or its signature unreadable, or not signed with the key
    TemporaryFolder,  // "updateTemp/" could not be made
    Unpack,           // the package's entries could not all be unpacked
    UpdateList,       // no readable update list among them
    Replace,          // a changed file could not be put in place (all are back as they were)
};

// The failure's name, for logs: "none", "signature"...
const char* InstallFailureName(InstallFailure failure);

// Verifies, unpacks, compares and replaces; every replaced file is put back when any step
// fails. `queue` receives the replacement queue (the files found changed, in replacement order).
InstallFailure InstallPackage(const InstallContext& context, QStringList& queue);
// The same, true on success.
bool Install(const InstallContext& context, QStringList& queue);
