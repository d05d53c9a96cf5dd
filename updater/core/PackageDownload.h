#pragma once

#include <QString>

#include <atomic>
#include <functional>

// The package file, Documents/VantorKestrel/<tag>/Update/<tag>_Upd_<version>.zip, with its
// folders made. Without the game folder (its parent missing and not creatable) the package
// goes to "Update/" below the current folder.
QString PreparePackagePath(const QString& tag, const QString& version);

// The progress bar's position after `received` of `length` bytes.
int DownloadPosition(quint64 received, quint64 length);

// Downloads the package at `address`, which must lie on the publisher's domains, to `zipPath`
// in 1024-byte chunks written at once, then its signature (the address + ".sig") to `zipPath`
// + ".sig" as far as there is one. `position` hears every change of the bar's position. True
// when the package arrived whole; a set `cancel` ends the download within a tenth of a second.
bool DownloadPackage(const QString& address, const QString& zipPath, const std::function<void(int)>& position,
                     const std::atomic<bool>& cancel);
