#pragma once

#include <QByteArray>
#include <QString>

// The publisher's side of package signing, for the package builder and the tests.
struct SigningKeyPair {
    QByteArray privateKeyHex;  // the raw 32-byte Ed25519 seed, 64 hexadecimal digits
    QByteArray publicKeyHex;   // the raw 32-byte public key, 64 hexadecimal digits
};

// A fresh key pair; both texts empty on failure.
SigningKeyPair GenerateSigningKeyPair();
// The 64-byte Ed25519 signature of the file's bytes; empty when the file or key is unusable.
QByteArray SignFile(const QString& path, const QByteArray& privateKeyHex);
