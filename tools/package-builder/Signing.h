#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The publisher's side of package signing, for the package builder and the tests.
struct SigningKeyPair {
    QByteArray privateKeyHex;  // the raw 32-byte Ed25519 seed, 64 hexadecimal digits
    QByteArray publicKeyHex;   // the raw 32-byte public key, 64 hexadecimal digits
};

// A fresh key pair; both texts empty on failure.
SigningKeyPair GenerateSigningKeyPair();
// The 64-byte Ed25519 signature of `message`; empty when the key is unusable.
QByteArray Sign(QByteArrayView message, const QByteArray& privateKeyHex);
// The signed manifest of the package at `packagePath` bringing `version` (the file the updater
// reads beside the package); empty when the package or the key is unusable.
QByteArray SignedManifestOf(const QString& packagePath, qint32 version, const QByteArray& privateKeyHex);
