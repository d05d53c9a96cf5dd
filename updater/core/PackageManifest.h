#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// What the publisher signs for an update package: the version it brings, on the installed
// version's scale, and the package's size and SHA-256. Signing the version with the bytes
// means an older genuine package cannot be passed off as a newer one. The file beside the
// package (its address + ".manifest") holds these lines, then the Ed25519 signature of
// everything before it, each ending in "\n":
//
//   format=vek-package-manifest-1
//   version=30001004
//   size=1234567
//   sha256=<64 lower-case hexadecimal digits>
//   signature=<128 lower-case hexadecimal digits>
struct PackageManifest {
    qint32 version = 0;
    quint64 size = 0;
    QByteArray sha256;  // the 32 raw bytes
    bool operator==(const PackageManifest&) const = default;
};

// Larger than any manifest: nothing longer is read as one.
inline constexpr qsizetype kLargestManifestBytes = 1024;
// A package is held in memory whole while it is checked and unpacked; packages are tens of
// megabytes, and anything near this size is not one.
inline constexpr qint64 kLargestPackageBytes = qint64(1) << 30;

// The lines the publisher signs, without the signature line.
QByteArray ManifestText(const PackageManifest& manifest);
// The whole file: the text and the line holding its 64-byte signature.
QByteArray ManifestFile(const QByteArray& text, const QByteArray& signature);

// The manifest in `file`, when it is exactly in the form above and its signature is the
// publisher's (the raw Ed25519 public key as 64 hexadecimal digits); nothing otherwise.
std::optional<PackageManifest> ReadSignedManifest(QByteArrayView file, const QByteArray& publicKeyHex);

// True when `package` has the manifest's size and SHA-256.
bool MatchesManifest(QByteArrayView package, const PackageManifest& manifest);

// The SHA-256 of `bytes`, 32 raw bytes.
QByteArray Sha256(QByteArrayView bytes);

// Why a manifest's version does not do for the update at hand; None when it does: the signed
// version must be the one announced and, when the installed one is known, above it.
enum class VersionRefusal { None, NotAnnounced, NotNewer };
VersionRefusal CheckManifestVersion(qint32 signedVersion, qint32 announced, std::optional<qint32> installed);
