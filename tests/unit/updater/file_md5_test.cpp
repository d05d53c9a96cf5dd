/*
 * Tests FileMd5, which returns a file's MD5 digest as lower-case hex. Parameterised cases cover
 * empty content, "abc", and 300,000 bytes checked against Md5Hex of the same bytes, which
 * exercises reading in several pieces.
 */
#include "FileMd5.h"

#include "TestPackage.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct DigestCase {
    const char* name;
    QByteArray content;
    QByteArray digest;
};

class FileMd5Test : public testing::TestWithParam<DigestCase> {};

TEST_P(FileMd5Test, LowerCaseHex) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("f"), GetParam().content);
    EXPECT_EQ(FileMd5(dir.filePath("f")), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(Files, FileMd5Test,
                         testing::Values(DigestCase{"Empty", ""_ba, "d41d8cd98f00b204e9800998ecf8427e"_ba},
                                         DigestCase{"Abc", "abc"_ba, "900150983cd24fb0d6963f7d28e17f72"_ba},
                                         DigestCase{"SeveralPieces", QByteArray(300'000, 'z'),
                                                    Md5Hex(QByteArray(300'000, 'z'))}),
                         [](const auto& info) { return info.param.name; });

// A missing path and a folder both give an empty result rather than a digest.
TEST(FileMd5, EmptyForWhatCannotBeRead) {
    QTemporaryDir dir;
    EXPECT_TRUE(FileMd5(dir.filePath("missing")).isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_TRUE(FileMd5(dir.filePath("folder")).isEmpty());
}

}  // namespace
