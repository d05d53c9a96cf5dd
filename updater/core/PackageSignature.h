#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// An Ed25519 signature: 64 bytes.
inline constexpr qsizetype kSignatureBytes = 64;

// True only when `signature` is exactly the 64-byte Ed25519 signature of `message` under the
// raw 32-byte public key given as 64 hexadecimal digits. A malformed key or signature and a
// wrong one give false.
bool VerifySignature(QByteArrayView message, QByteArrayView signature, const QByteArray& publicKeyHex);

// The 32 raw bytes of an Ed25519 key written as exactly 64 hexadecimal digits (either case);
// nothing for any other text, since a mistyped key must not quietly become another key.
std::optional<QByteArray> RawKeyFromHex(const QByteArray& hex);
