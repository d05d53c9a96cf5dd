#include "PackageSignature.h"

#include <QFile>
#include <QLoggingCategory>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcSignature, "vek.updater.signature", QtWarningMsg)

constexpr qsizetype kKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;
// Ed25519 signs the whole message at once, so the package is held in memory; packages are
// tens of megabytes, and anything near this size is not one.
constexpr qint64 kLargestPackage = qint64(1) << 30;

std::optional<QByteArray> readAtMost(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

bool VerifyPackageSignature(const QString& packagePath, const QString& signaturePath,
                            const QByteArray& publicKeyHex) {
    const std::optional<QByteArray> key = RawKeyFromHex(publicKeyHex);
    if (!key) {
        qCInfo(lcSignature, "the public key is not %lld hexadecimal digits", qlonglong(2 * kKeyBytes));
        return false;
    }
    // One byte more than a signature, so that a longer file is told from a right one.
    const std::optional<QByteArray> signature = readAtMost(signaturePath, kSignatureBytes + 1);
    if (!signature || signature->size() != kSignatureBytes) {
        qCInfo(lcSignature) << "no signature of" << kSignatureBytes << "bytes at" << signaturePath;
        return false;
    }
    // Mapped rather than read: a copy of a large package costs more than checking it.
    QFile packageFile(packagePath);
    const qint64 packageSize = packageFile.open(QIODevice::ReadOnly) ? packageFile.size() : -1;
    static const uchar kNothing = 0;
    const uchar* package = packageSize > 0 && packageSize <= kLargestPackage ? packageFile.map(0, packageSize)
                           : packageSize == 0                                ? &kNothing
                                                                             : nullptr;
    if (package == nullptr) {
        qCInfo(lcSignature) << "the package cannot be read:" << packagePath;
        return false;
    }

    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key->constData()), key->size()),
        EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!publicKey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) {
        qCInfo(lcSignature, "the public key is not an Ed25519 key");
        return false;
    }
    // 0 is a wrong signature, below 0 a malformed one: either way the package is not the publisher's.
    const bool verified =
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->constData()),
                         signature->size(), package, size_t(packageSize)) == 1;
    if (!verified) {
        qCInfo(lcSignature) << "the signature does not match" << packagePath;
    }
    return verified;
}

std::optional<QByteArray> RawKeyFromHex(const QByteArray& hex) {
    const auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    // QByteArray::fromHex would skip what is not a digit.
    if (hex.size() != 2 * kKeyBytes || !std::all_of(hex.begin(), hex.end(), isHexDigit)) {
        return std::nullopt;
    }
    return QByteArray::fromHex(hex);
}
