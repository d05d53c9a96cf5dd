#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// An Ed25519 signature: the 64 bytes a signature file holds, and all it may hold.
inline constexpr qsizetype kPackageSignatureBytes = 64;
// Ed25519 signs the whole message at once, so the package is held in memory; packages are
// tens of megabytes, and anything near this size is not one.
inline constexpr qint64 kLargestPackageBytes = qint64(1) << 30;

// True only when `signature` is exactly the 64-byte Ed25519 signature of `package` under the
// raw 32-byte public key given as 64 hexadecimal digits. A malformed key or signature and a
// wrong one give false.
bool VerifySignedPackage(QByteArrayView package, QByteArrayView signature, const QByteArray& publicKeyHex);
// The same for the files at the two paths; a missing or unreadable file gives false.
bool VerifyPackageSignature(const QString& packagePath, const QString& signaturePath,
                            const QByteArray& publicKeyHex);

// The 32 raw bytes of an Ed25519 key written as exactly 64 hexadecimal digits (either case);
// nothing for any other text, since a mistyped key must not quietly become another key.
std::optional<QByteArray> RawKeyFromHex(const QByteArray& hex);
