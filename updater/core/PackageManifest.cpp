/*
 * Writes and reads the package manifest. The signature is checked over the exact bytes before the
 * signature line, and only then is the text parsed. That text has four lines in a fixed order,
 * with a single accepted spelling for each value. The result then serves two checks:
 * MatchesManifest compares a package's size and SHA-256 with it, and CheckManifestVersion compares
 * its version with the announced and installed ones.
 */
#include "PackageManifest.h"

#include "PackageSignature.h"

#include <QList>
#include <QLoggingCategory>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcManifest, "vek.updater.manifest", QtWarningMsg)

constexpr QByteArrayView kFormat = "vek-package-manifest-1";
constexpr QByteArrayView kSignatureKey = "signature=";
constexpr std::array<QByteArrayView, 4> kKeys = {"format", "version", "size", "sha256"};
constexpr qsizetype kDigestBytes = 32;

bool IsLowerHex(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Digits only, no sign, no leading zero but for 0 itself, at most `largest`.
std::optional<quint64> Decimal(QByteArrayView text, quint64 largest) {
    // Nineteen digits can reach at most 9999999999999999999, which is below 2^64, so the loop
    // below cannot overflow. Leading zeros are refused, so each number has only one accepted
    // spelling.
    if (text.isEmpty() || text.size() > 19 || (text.size() > 1 && text.front() == '0') ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (const char c : text) {
        value = value * 10 + quint64(c - '0');
    }
    return value <= largest ? std::optional<quint64>(value) : std::nullopt;
}

std::optional<PackageManifest> ParseText(QByteArrayView text) {
    QList<QByteArrayView> lines;
    // Every line, including the last, must end in '\n'; text whose final line has none is refused
    // as a whole.
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            return std::nullopt;
        }
        lines.append(text.sliced(start, end - start));
        start = end + 1;
    }
    if (lines.size() != qsizetype(kKeys.size())) {
        return std::nullopt;
    }
    std::array<QByteArrayView, kKeys.size()> values;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const QByteArrayView line = lines[qsizetype(i)];
        // The size check comes before indexing, so a line that is exactly "size" is refused rather
        // than read one byte past its end.
        if (!line.startsWith(kKeys[i]) || line.size() == kKeys[i].size() || line[kKeys[i].size()] != '=') {
            return std::nullopt;
        }
        values[i] = line.sliced(kKeys[i].size() + 1);
    }
    // The version must fit in qint32, and the size must not exceed kLargestPackageBytes (2^30).
    const std::optional<quint64> version = Decimal(values[1], quint64(std::numeric_limits<qint32>::max()));
    const std::optional<quint64> size = Decimal(values[2], quint64(kLargestPackageBytes));
    // Only 64 lower-case digits are accepted, so fromHex below can neither skip a character nor
    // read an upper-case digit.
    if (values[0] != kFormat || !version || !size || values[3].size() != 2 * kDigestBytes ||
        !IsLowerHex(values[3])) {
        return std::nullopt;
    }
    return PackageManifest{qint32(*version), *size, QByteArray::fromHex(values[3].toByteArray())};
}

}  // namespace

// Given a 32-byte digest, this yields text that ParseText accepts, because QByteArray::toHex
// writes lower-case digits.
QByteArray ManifestText(const PackageManifest& manifest) {
    return "format=" + kFormat.toByteArray() + "\nversion=" + QByteArray::number(manifest.version) +
           "\nsize=" + QByteArray::number(manifest.size) + "\nsha256=" + manifest.sha256.toHex() + "\n";
}

QByteArray ManifestFile(const QByteArray& text, const QByteArray& signature) {
    return text + kSignatureKey.toByteArray() + signature.toHex() + "\n";
}

std::optional<PackageManifest> ReadSignedManifest(QByteArrayView file, const QByteArray& publicKeyHex) {
    if (file.size() > kLargestManifestBytes || !file.endsWith('\n')) {
        qCInfo(lcManifest, "no manifest: %lld bytes, or no line end at its end", qlonglong(file.size()));
        return std::nullopt;
    }
    // The signature line is the last; what it signs is every byte before it.
    const qsizetype lastLine = file.chopped(1).lastIndexOf('\n') + 1;
    const QByteArrayView signatureLine = file.sliced(lastLine).chopped(1);
    // When lastLine is 0 there is no earlier line end, so the file holds nothing but the signature
    // line and nothing would be signed.
    if (lastLine == 0 || !signatureLine.startsWith(kSignatureKey)) {
        qCInfo(lcManifest, "no signature line at the manifest's end");
        return std::nullopt;
    }
    const QByteArrayView hex = signatureLine.sliced(kSignatureKey.size());
    if (hex.size() != 2 * kSignatureBytes || !IsLowerHex(hex)) {
        qCInfo(lcManifest, "the manifest's signature is not %lld hexadecimal digits",
               qlonglong(2 * kSignatureBytes));
        return std::nullopt;
    }
    const QByteArrayView text = file.first(lastLine);
    if (!VerifySignature(text, QByteArray::fromHex(hex.toByteArray()), publicKeyHex)) {
        return std::nullopt;
    }
    // Read only once it is known to be the publisher's.
    std::optional<PackageManifest> manifest = ParseText(text);
    if (!manifest) {
        qCInfo(lcManifest, "a signed manifest not in the form this updater reads");
    }
    return manifest;
}

bool MatchesManifest(QByteArrayView package, const PackageManifest& manifest) {
    // When hashing fails, Sha256 returns an empty array, which never equals a 32-byte digest, so
    // the package is refused.
    return quint64(package.size()) == manifest.size && Sha256(package) == manifest.sha256;
}

QByteArray Sha256(QByteArrayView bytes) {
    // OpenSSL's digest uses the processor's SHA instructions where it has them: a large
    // package is hashed in a fraction of the time.
    QByteArray digest(kDigestBytes, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()),
                   &length, EVP_sha256(), nullptr) != 1 ||
        length != unsigned(kDigestBytes)) {
        return {};
    }
    return digest;
}

// The announced version is checked first. With signed = announced = installed = 30001004 the
// answer is NotNewer, since an equal version is refused as well.
VersionRefusal CheckManifestVersion(qint32 signedVersion, qint32 announced, std::optional<qint32> installed) {
    if (signedVersion != announced) {
        return VersionRefusal::NotAnnounced;
    }
    if (installed && signedVersion <= *installed) {
        return VersionRefusal::NotNewer;
    }
    return VersionRefusal::None;
}
