#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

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

// Beside the package: its signed manifest, and what a resume needs to know of a package cut short.
QString ManifestPathFor(const QString& zipPath);
QString ResumeStatePathFor(const QString& zipPath);

// The progress bar's position after `received` of `length` bytes.
int DownloadPosition(quint64 received, quint64 length);

enum class DownloadFailure {
    None,
    Address,    // no package path, or an address off the publisher's domains: nothing asked
    Manifest,   // no manifest, or none signed with the key
    Version,    // the signed version is not the one announced, or not above the installed one
    Package,    // the server offers another file than the one signed
    Transfer,   // the package did not arrive whole; what came is kept for the next try
    Cancelled,  // the player closed the dialog; what came is kept for the next try
};
const char* DownloadFailureName(DownloadFailure failure);

struct DownloadRequest {
    // The package's address; its manifest's is the same + ".manifest".
    QString address;
    QString zipPath;
    // The raw 32-byte public key manifests must be signed with, as 64 hexadecimal digits.
    QByteArray publicKeyHex;
    qint32 announcedVersion = 0;
    // Reads the installed version; without it, or when it reads nothing, only the announced
    // version is checked.
    std::function<std::optional<qint32>()> installedVersion;
    // Hears every change of the bar's position.
    std::function<void(int position)> position;
};

// Fetches the signed manifest first, so that a package that does not bring the announced
// version, or an older one, is refused before a byte of it is fetched; keeps it at
// ManifestPathFor(zipPath). Then the package, in 1024-byte chunks written at once: only the
// rest when an earlier try left part of this very package and the server still has the same
// file (a range request checked with If-Range), else all of it; none at all when it lies there
// whole. A transfer that breaks off after bringing bytes is continued at once, a few times.
// Redirects are followed within the publisher's domains. After a Transfer failure or a cancel
// the part that came stays for the next try; after any other failure nothing of the package
// is left. A set `cancel` ends it within a tenth of a second.
DownloadFailure DownloadPackage(const DownloadRequest& request, const std::atomic<bool>& cancel);
