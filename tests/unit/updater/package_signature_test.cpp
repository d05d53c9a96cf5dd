/*
 * Each parameterised case alters a freshly signed package, its signature file or its public key,
 * then runs VerifyPackageSignature. Only matching signed bytes, a 64-byte signature and a 64-digit
 * key should verify. Separate tests check that SignFile gives an empty result for a missing file
 * or a malformed seed, that the demo seed signs for the demo public key, and that
 * GenerateSigningKeyPair gives distinct working pairs. Each test uses its own QTemporaryDir, so
 * its files go away with it.
 */
#include "PackageSignature.h"
#include "Signing.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::Literals::StringLiterals;

// The two file paths and the hex key that a case may change before verification.
struct SignedPackage {
    QString package;
    QString signature;
    QByteArray publicKeyHex;
};

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assert records the failure and returns from this helper only; the caller carries on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Toggles the lowest bit of the byte at index at, which must lie inside the file: for example 1000
// of the 2700-byte package, or 63, the last of the 64 signature bytes.
void flipByte(const QString& path, qsizetype at) {
    QByteArray bytes = readAll(path);
    bytes[at] = char(bytes[at] ^ 0x01);
    writeAll(path, bytes);
}

// Made once, on first use, and shared by every case, so all signatures in the suite come from one
// pair.
const SigningKeyPair& keys() {
    static const SigningKeyPair pair = GenerateSigningKeyPair();
    return pair;
}

// A second, independently generated pair, used only as the wrong key.
const SigningKeyPair& otherKeys() {
    static const SigningKeyPair pair = GenerateSigningKeyPair();
    return pair;
}

struct SignatureCase {
    const char* name;
    // Done to a correctly signed package before it is verified.
    std::function<void(SignedPackage&)> change;
    bool verifies;
};

// Lets gtest print a case by its name rather than by the raw bytes of its std::function.
void PrintTo(const SignatureCase& row, std::ostream* out) {
    *out << row.name;
}

class PackageSignatureTest : public testing::TestWithParam<SignatureCase> {
protected:
    void SetUp() override {
        // Both keys are hex text: 64 digits for 32 bytes.
        ASSERT_EQ(keys().privateKeyHex.size(), 64);
        ASSERT_EQ(keys().publicKeyHex.size(), 64);
        m_package = {m_dir.filePath(u"vek_Upd_3014.zip"_s), m_dir.filePath(u"vek_Upd_3014.zip.sig"_s),
                     keys().publicKeyHex};
        // 27 bytes repeated 100 times gives 2700 bytes, room for the byte flipped at index 1000.
        writeAll(m_package.package, ("PK\x03\x04"_ba + " a package of some kind").repeated(100));
        // The signature is written as raw bytes; 64 is the only length that verifies, as the 63-
        // and 65-byte rows show.
        const QByteArray signature = SignFile(m_package.package, keys().privateKeyHex);
        ASSERT_EQ(signature.size(), 64);
        writeAll(m_package.signature, signature);
    }

    QTemporaryDir m_dir;
    SignedPackage m_package;
};

// The change runs after SetUp has signed, so every row starts from a package that verifies.
TEST_P(PackageSignatureTest, VerifiesOnlyTheSignedBytesUnderTheKey) {
    GetParam().change(m_package);
    EXPECT_EQ(VerifyPackageSignature(m_package.package, m_package.signature, m_package.publicKeyHex),
              GetParam().verifies);
}

// Three rows verify: the untouched package, an upper-case key (hex digits are read without regard
// to case), and a package emptied and then signed again.
const SignatureCase kCases[] = {
    {"GoodSignature", [](SignedPackage&) {}, true},
    {"UpperCaseKey", [](SignedPackage& p) { p.publicKeyHex = p.publicKeyHex.toUpper(); }, true},
    {"EmptyPackageSignedEmpty",
     [](SignedPackage& p) {
         writeAll(p.package, {});
         writeAll(p.signature, SignFile(p.package, keys().privateKeyHex));
     },
     true},
    {"WrongKey", [](SignedPackage& p) { p.publicKeyHex = otherKeys().publicKeyHex; }, false},
    {"FlippedPackageByte", [](SignedPackage& p) { flipByte(p.package, 1000); }, false},
    {"FlippedSignatureByte", [](SignedPackage& p) { flipByte(p.signature, 63); }, false},
    {"Signature63Bytes", [](SignedPackage& p) { writeAll(p.signature, readAll(p.signature).chopped(1)); },
     false},
    {"Signature65Bytes", [](SignedPackage& p) { writeAll(p.signature, readAll(p.signature) + '\0'); }, false},
    {"MissingSignatureFile", [](SignedPackage& p) { QFile::remove(p.signature); }, false},
    {"MissingPackage", [](SignedPackage& p) { QFile::remove(p.package); }, false},
    {"KeyOf63Digits", [](SignedPackage& p) { p.publicKeyHex.chop(1); }, false},
    {"KeyOf65Digits", [](SignedPackage& p) { p.publicKeyHex.append('0'); }, false},
    {"KeyWithNonHexDigit", [](SignedPackage& p) { p.publicKeyHex[10] = 'g'; }, false},
    // A lenient hex reader would skip the space and read another key.
    {"KeyWithSpace", [](SignedPackage& p) { p.publicKeyHex[10] = ' '; }, false},
    {"EmptyKey", [](SignedPackage& p) { p.publicKeyHex.clear(); }, false},
};

// Rows are named by their name field, which gtest requires to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Packages, PackageSignatureTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SignFileCase {
    const char* name;
    bool fileExists;
    QByteArray privateKeyHex;
};

void PrintTo(const SignFileCase& row, std::ostream* out) {
    *out << row.name;
}

class SignFileRefusal : public testing::TestWithParam<SignFileCase> {};

// Each row gives either a missing file or a bad seed, never both, so the refusal has a single
// cause.
TEST_P(SignFileRefusal, GivesNoSignature) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"package.zip"_s);
    if (GetParam().fileExists) {
        // Two bytes are enough: in these rows only the seed is at fault.
        writeAll(path, "PK");
    }
    EXPECT_TRUE(SignFile(path, GetParam().privateKeyHex).isEmpty());
}

// The demo key pair of tools/package-builder, whose public half is the default build setting.
const QByteArray kDemoSeed = "a8f66c2f814f4210a35f98af57df48f9473bb3d0062655ada9479ed13bec9780";
// Verifying with this key shows that the seed above is its private half.
const QByteArray kDemoPublicKey = "eb391764248bdb0b51cdbe644b51336373600eb30c5ddc63d37960e684d7b530";

INSTANTIATE_TEST_SUITE_P(Keys, SignFileRefusal,
                         testing::Values(SignFileCase{"MissingFile", false, kDemoSeed},
                                         SignFileCase{"SeedOf63Digits", true, kDemoSeed.chopped(1)},
                                         SignFileCase{"SeedWithNonHexDigit", true, "x" + kDemoSeed.mid(1)},
                                         SignFileCase{"EmptySeed", true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoKey, SeedSignsForTheDefaultPublicKey) {
    QTemporaryDir dir;
    const QString package = dir.filePath(u"vek-3014.zip"_s);
    const QString signature = dir.filePath(u"vek-3014.zip.sig"_s);
    writeAll(package, "PK");
    writeAll(signature, SignFile(package, kDemoSeed));
    EXPECT_TRUE(VerifyPackageSignature(package, signature, kDemoPublicKey));
}

// Different private keys show the generator does not hand out a fixed pair. The last check shows a
// signature is bound to the key that made it.
TEST(GenerateSigningKeyPair, FreshPairsThatSignAndVerify) {
    const SigningKeyPair first = GenerateSigningKeyPair();
    const SigningKeyPair second = GenerateSigningKeyPair();
    EXPECT_NE(first.privateKeyHex, second.privateKeyHex);
    QTemporaryDir dir;
    const QString package = dir.filePath(u"p.zip"_s);
    const QString signature = dir.filePath(u"p.zip.sig"_s);
    writeAll(package, "PK");
    writeAll(signature, SignFile(package, second.privateKeyHex));
    EXPECT_TRUE(VerifyPackageSignature(package, signature, second.publicKeyHex));
    EXPECT_FALSE(VerifyPackageSignature(package, signature, first.publicKeyHex));
}

}  // namespace
