/*
 * Checks Ed25519 signatures with OpenSSL's one-shot EVP_DigestVerify, using a public key given as
 * hexadecimal text. Malformed input is refused before OpenSSL is called: a key that is not 64
 * hexadecimal digits, or a signature that is not 64 bytes. Each refusal is logged under its own
 * reason.
 */
#include "PackageSignature.h"

#include <QLoggingCategory>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcSignature, "vek.updater.signature", QtWarningMsg)

constexpr qsizetype kKeyBytes = 32;

}  // namespace

bool VerifySignature(QByteArrayView message, QByteArrayView signature, const QByteArray& publicKeyHex) {
    // The key is checked before the signature, so a bad key is reported even when the signature is
    // also malformed.
    const std::optional<QByteArray> key = RawKeyFromHex(publicKeyHex);
    if (!key) {
        qCInfo(lcSignature, "the public key is not %lld hexadecimal digits", qlonglong(2 * kKeyBytes));
        return false;
    }
    if (signature.size() != kSignatureBytes) {
        qCInfo(lcSignature, "a signature of %lld bytes, not %lld", qlonglong(signature.size()),
               qlonglong(kSignatureBytes));
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key->constData()), key->size()),
        EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest argument is null and the message is verified
    // in one EVP_DigestVerify call.
    if (!publicKey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) {
        qCInfo(lcSignature, "the public key is not an Ed25519 key");
        return false;
    }
    // An empty view may carry a null data pointer, so an empty message is passed this real address
    // with a length of 0.
    static const unsigned char kNothing = 0;
    const auto* bytes =
        message.isEmpty() ? &kNothing : reinterpret_cast<const unsigned char*>(message.data());
    // 0 is a wrong signature, below 0 a malformed one: either way the message is not the publisher's.
    const bool verified =
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         size_t(signature.size()), bytes, size_t(message.size())) == 1;
    if (!verified) {
        qCInfo(lcSignature, "the signature does not match");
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
