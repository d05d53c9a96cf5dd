#pragma once

#include <QString>

#include <atomic>
#include <functional>

// Where the package goes: Documents/VantorKestrel/<tag>/Update/<tag>_Upd_<version>.zip, with
// every missing folder made and the last one left writable by the player alone. When that
// cannot be, a new private folder below the temporary folder holds it instead; never a folder
// of the program, where "Update" is the updater itself.
struct PackageLocation {
    // Empty when no folder could be made for it.
    QString zipPath;
    // The private temporary folder holding the package, to be removed with it; empty when the
    // package lies in the game's own update folder.
    QString temporaryFolder;
};
PackageLocation PreparePackagePath(const QString& tag, const QString& version);

// The progress bar's position after `received` of `length` bytes.
int DownloadPosition(quint64 received, quint64 length);

// Downloads the package at `address`, which must lie on the publisher's domains, to `zipPath`
// in 1024-byte chunks written at once, then its signature (the address + ".sig", at most a
// signature's size) to `zipPath` + ".sig" as far as there is one. Each goes into a file made
// anew, whatever was at its path; a stale signature never outlives the call. `position` hears
// every change of the bar's position. True when the package arrived whole; otherwise nothing
// it wrote is left. A set `cancel` ends it, the signature's download too, within a tenth of a
// second.
bool DownloadPackage(const QString& address, const QString& zipPath, const std::function<void(int)>& position,
                     const std::atomic<bool>& cancel);
