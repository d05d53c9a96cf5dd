/*
 * Checks how a signed package manifest is read, how a manifest is matched against package bytes,
 * the version rules, and the signing key helpers. Signed() writes the text for a fixed manifest,
 * signs it with the test key pair and wraps text and signature with ManifestFile. Each row returns
 * that file, possibly altered, and ReadSignedManifest must then yield exactly kManifest or
 * nothing. A null key in a row selects the test pair's public key.
 */
#include "PackageManifest.h"
#include "PackageSignature.h"
#include "Signing.h"
#include "TestPackage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::Literals::StringLiterals;

const SigningKeyPair& keys() {
    static const SigningKeyPair pair = GenerateSigningKeyPair();
    return pair;
}

// Repeated 100 times to give a package of some size; the manifest takes its version, size and
// SHA-256 digest from it.
const QByteArray kPackage = ("PK\x03\x04"_ba + " a package of some kind").repeated(100);
const PackageManifest kManifest{30001004, quint64(kPackage.size()), Sha256(kPackage)};

// The manifest file as the publisher signs it, then changed as a case says.
struct ManifestCase {
    const char* name;
    std::function<QByteArray()> file;
    QByteArray publicKeyHex;
    bool read;
};

void PrintTo(const ManifestCase& row, std::ostream* out) {
    *out << row.name;
}

QByteArray SignedText(const QByteArray& text) {
    return ManifestFile(text, Sign(text, keys().privateKeyHex));
}

QByteArray Signed() {
    return SignedText(ManifestText(kManifest));
}

// Toggles the lowest bit of one byte, so the change is a single bit.
QByteArray Flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
}

class ManifestReading : public testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestReading, OnlyTheExactFormSignedWithTheKeyIsRead) {
    const std::optional<PackageManifest> manifest = ReadSignedManifest(
        GetParam().file(), GetParam().publicKeyHex.isNull() ? keys().publicKeyHex : GetParam().publicKeyHex);
    ASSERT_EQ(manifest.has_value(), GetParam().read);
    if (manifest) {
        EXPECT_EQ(*manifest, kManifest);
    }
}

// The version line as the rows expect ManifestText to write it for kManifest; several rows replace
// or move it.
const QByteArray kVersionLine = "version=30001004\n";

// Only AsSigned and UpperCaseKey keep everything the signer made. Each other row breaks one thing:
// the key, a signed value, the signature or its encoding, the line ends, the length, or the exact
// form of the text. SignatureByteFlipped alters the byte before the final one.
const ManifestCase kCases[] = {
    {"AsSigned", Signed, {}, true},
    {"UpperCaseKey", Signed, keys().publicKeyHex.toUpper(), true},
    {"AnotherKey", Signed, GenerateSigningKeyPair().publicKeyHex, false},
    {"MalformedKey", Signed, "x" + keys().publicKeyHex.mid(1), false},
    // The signed version is what stops an older package being passed off as this one.
    {"VersionChangedAfterSigning",
     [] { return Signed().replace(kVersionLine, "version=30001005\n"); },
     {},
     false},
    {"SizeChangedAfterSigning", [] { return Signed().replace("size=", "size=1"); }, {}, false},
    {"SignatureByteFlipped", [] { return Flipped(Signed(), Signed().size() - 2); }, {}, false},
    {"SignatureLineMissing", [] { return ManifestText(kManifest); }, {}, false},
    {"NoLastLineEnd", [] { return Signed().chopped(1); }, {}, false},
    {"SignatureInCapitals",
     [] {
         // 10 is the length of "signature=", so only the signature's characters are raised to
         // capitals.
         const QByteArray file = Signed();
         const qsizetype at = file.lastIndexOf("signature=") + 10;
         return file.left(at) + file.mid(at).toUpper();
     },
     {},
     false},
    {"CarriageReturns", [] { return Signed().replace("\n", "\r\n"); }, {}, false},
    {"LongerThanAnyManifest",
     [] { return SignedText(ManifestText(kManifest) + QByteArray(kLargestManifestBytes, '#') + "\n"); },
     {},
     false},
    // Signed, but not in the form this updater reads: refused all the same.
    {"SignedUnknownFormat",
     [] { return SignedText(ManifestText(kManifest).replace("manifest-1", "manifest-2")); },
     {},
     false},
    {"SignedLinesOutOfOrder",
     [] {
         // Moves the version line to the end and signs the result, so the signature is valid but
         // the order is not.
         QByteArray text = ManifestText(kManifest);
         const qsizetype version = text.indexOf(kVersionLine);
         text.remove(version, kVersionLine.size());
         return SignedText(text + kVersionLine);
     },
     {},
     false},
    {"SignedExtraLine", [] { return SignedText(ManifestText(kManifest) + "note=hello\n"); }, {}, false},
    {"SignedNegativeVersion",
     [] { return SignedText(ManifestText(kManifest).replace(kVersionLine, "version=-1\n")); },
     {},
     false},
    {"SignedVersionPast32Bits",
     [] { return SignedText(ManifestText(kManifest).replace(kVersionLine, "version=2147483648\n")); },
     {},
     false},
    {"SignedSizeWithLeadingZero",
     [] { return SignedText(ManifestText(kManifest).replace("size=", "size=0")); },
     {},
     false},
    {"SignedShortDigest",
     [] {
         // Removes two characters just before the last byte, then signs the shortened text.
         QByteArray text = ManifestText(kManifest);
         return SignedText(text.remove(text.size() - 3, 2));
     },
     {},
     false},
};

INSTANTIATE_TEST_SUITE_P(Files, ManifestReading, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManifestMatching, OnlyTheDescribedBytes) {
    // A flipped bit, an extra byte or a missing byte each changes the size or the digest.
    EXPECT_TRUE(MatchesManifest(kPackage, kManifest));
    EXPECT_FALSE(MatchesManifest(Flipped(kPackage, 1000), kManifest));
    EXPECT_FALSE(MatchesManifest(kPackage + "x", kManifest));
    EXPECT_FALSE(MatchesManifest(kPackage.chopped(1), kManifest));
}

TEST(ManifestVersion, MustBeTheAnnouncedOneAndAboveTheInstalledOne) {
    // NotAnnounced is chosen before NotNewer: in the third row the signed 30001002 is both
    // unannounced and below the installed 30001003, and NotAnnounced is expected.
    struct {
        qint32 signedVersion, announced;
        std::optional<qint32> installed;
        VersionRefusal refusal;
    } const cases[] = {
        {30001004, 30001004, 30001003, VersionRefusal::None},
        {30001004, 30001004, std::nullopt, VersionRefusal::None},
        // A genuine older package served for a newer announcement.
        {30001002, 30001004, 30001003, VersionRefusal::NotAnnounced},
        // The package the publisher really published, short of what it announced.
        {30001004, 30001005, 30001003, VersionRefusal::NotAnnounced},
        // Announced and signed alike, but no newer than what runs.
        {30001002, 30001002, 30001003, VersionRefusal::NotNewer},
        {30001003, 30001003, 30001003, VersionRefusal::NotNewer},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckManifestVersion(c.signedVersion, c.announced, c.installed), c.refusal)
            << c.signedVersion << " announced " << c.announced;
    }
}

// A fixed seed and the public key expected to pair with it; changing one without the other makes
// DemoKey fail.
const QByteArray kDemoSeed = "a8f66c2f814f4210a35f98af57df48f9473bb3d0062655ada9479ed13bec9780";
const QByteArray kDemoPublicKey = "eb391764248bdb0b51cdbe644b51336373600eb30c5ddc63d37960e684d7b530";

TEST(DemoKey, SeedSignsForTheDefaultPublicKey) {
    QTemporaryDir dir;
    const QString package = dir.filePath(u"vek-30001004.zip"_s);
    WriteFile(package, kPackage);
    // Signs the package file on disk with the fixed seed at version 30001004.
    const QByteArray manifest = SignedManifestOf(package, 30001004, kDemoSeed);
    EXPECT_EQ(ReadSignedManifest(manifest, kDemoPublicKey), kManifest);
}

TEST(SignedManifestOf, RefusesWhatCannotBeSigned) {
    QTemporaryDir dir;
    const QString package = dir.filePath(u"p.zip"_s);
    WriteFile(package, kPackage);
    // An empty result means refused: a missing file, a negative version, or a seed that is short,
    // has a non-hex digit or is empty.
    EXPECT_TRUE(SignedManifestOf(dir.filePath(u"missing.zip"_s), 1, kDemoSeed).isEmpty());
    EXPECT_TRUE(SignedManifestOf(package, -1, kDemoSeed).isEmpty());
    for (const QByteArray& seed : {kDemoSeed.chopped(1), "x" + kDemoSeed.mid(1), QByteArray()}) {
        EXPECT_TRUE(SignedManifestOf(package, 1, seed).isEmpty()) << seed.toStdString();
    }
}

TEST(GenerateSigningKeyPair, FreshPairsThatSignAndVerify) {
    // Two fresh pairs must differ, and a signature verifies only with its own public key over the
    // exact message.
    const SigningKeyPair first = GenerateSigningKeyPair();
    const SigningKeyPair second = GenerateSigningKeyPair();
    EXPECT_NE(first.privateKeyHex, second.privateKeyHex);
    const QByteArray signature = Sign("message", second.privateKeyHex);
    EXPECT_TRUE(VerifySignature("message", signature, second.publicKeyHex));
    EXPECT_FALSE(VerifySignature("message", signature, first.publicKeyHex));
    EXPECT_FALSE(VerifySignature("massage", signature, second.publicKeyHex));
}

}  // namespace
