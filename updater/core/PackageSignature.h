#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// True only when `signaturePath` holds exactly the 64-byte Ed25519 signature of the bytes of
// `packagePath` under the raw 32-byte public key given as 64 hexadecimal digits. A missing or
// unreadable file, a malformed key or signature, and a wrong one all give false.
bool VerifyPackageSignature(const QString& packagePath, const QString& signaturePath,
                            const QByteArray& publicKeyHex);

// The 32 raw bytes of an Ed25519 key written as exactly 64 hexadecimal digits (either case);
// nothing for any other text, since a mistyped key must not quietly become another key.
std::optional<QByteArray> RawKeyFromHex(const QByteArray& hex);
