/*
 * Produces the publisher's Ed25519 material with OpenSSL: a fresh key pair as hex text, a raw
 * signature over a message, and the signed manifest for a package file. SignedManifestOf reads the
 * whole package, builds the manifest text from the version, the byte count and the SHA-256 digest,
 * signs that text with Sign and joins text and signature with ManifestFile. Each failure returns
 * an empty QByteArray or an empty pair, so callers test for emptiness. OpenSSL objects sit in
 * unique_ptr aliases carrying their free functions, so every early return releases them.
 */
#include "Signing.h"

#include "PackageManifest.h"
#include "PackageSignature.h"

#include <QFile>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr qsizetype kKeyBytes = 32;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Reads one raw half of the key through the OpenSSL getter passed in and returns it as 64 hex
// digits; a failing getter or any length other than 32 gives an empty array.
QByteArray rawHalf(EVP_PKEY* key, int (*get)(const EVP_PKEY*, unsigned char*, size_t*)) {
    QByteArray bytes(kKeyBytes, '\0');
    // In-out: the buffer's capacity going in, the bytes written coming out.
    size_t length = bytes.size();
    if (get(key, reinterpret_cast<unsigned char*>(bytes.data()), &length) != 1 ||
        length != size_t(kKeyBytes)) {
        return {};
    }
    return bytes.toHex();
}

}  // namespace

SigningKeyPair GenerateSigningKeyPair() {
    const KeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* generated = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_keygen(context.get(), &generated) != 1) {
        return {};
    }
    // Wrapped only after keygen succeeded, since `generated` is still null on the failure paths
    // above.
    const Key key(generated, EVP_PKEY_free);
    SigningKeyPair pair{rawHalf(key.get(), EVP_PKEY_get_raw_private_key),
                        rawHalf(key.get(), EVP_PKEY_get_raw_public_key)};
    // An empty half means rawHalf failed, and the whole pair is dropped rather than returning one
    // usable half.
    if (pair.privateKeyHex.isEmpty() || pair.publicKeyHex.isEmpty()) {
        return {};
    }
    return pair;
}

QByteArray Sign(QByteArrayView message, const QByteArray& privateKeyHex) {
    const std::optional<QByteArray> seed = RawKeyFromHex(privateKeyHex);
    if (!seed) {
        return {};
    }
    const Key key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                     reinterpret_cast<const unsigned char*>(seed->constData()), seed->size()),
        EVP_PKEY_free);
    const DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 signs in one shot, so no digest type is given here and the message goes whole to
    // EVP_DigestSign.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return {};
    }
    QByteArray signature(kSignatureBytes, '\0');
    size_t length = signature.size();
    // An empty view may carry a null data pointer; a valid address with length 0 keeps that null
    // out of OpenSSL.
    static const unsigned char kNothing = 0;
    const auto* bytes =
        message.isEmpty() ? &kNothing : reinterpret_cast<const unsigned char*>(message.data());
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes,
                       size_t(message.size())) != 1 ||
        length != size_t(kSignatureBytes)) {
        return {};
    }
    return signature;
}

QByteArray SignedManifestOf(const QString& packagePath, qint32 version, const QByteArray& privateKeyHex) {
    QFile file(packagePath);
    // The size is checked before readAll, so a file over kLargestPackageBytes is never loaded into
    // memory.
    if (version < 0 || !file.open(QIODevice::ReadOnly) || file.size() > kLargestPackageBytes) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // A read error, or a file that changed size since it was opened, gives fewer or more bytes
    // than file.size() and is refused.
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size()) {
        return {};
    }
    const QByteArray text = ManifestText({version, quint64(bytes.size()), Sha256(bytes)});
    const QByteArray signature = Sign(text, privateKeyHex);
    // An empty signature means the key was unusable, and the manifest is then empty too.
    return signature.isEmpty() ? QByteArray() : ManifestFile(text, signature);
}
