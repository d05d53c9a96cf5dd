/*
 * Checks the skin image loaders. LoadSkinImage makes a numbered resource opaque, turning fully
 * transparent pixels into a key colour and blending every other pixel over white. LoadImageFile
 * draws a file over white and reports its size through out-parameters. A table of file contents
 * checks that CanLoadImageFile accepts a file exactly when LoadImageFile decodes it.
 */
#include "SkinImage.h"
#include "TempHome.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(LoadSkinImage, TurnsAlphaIntoKeyColourOrWhiteBlend) {
    // 9001.png: opaque red, transparent green, blue at alpha 128, dark at alpha 1.
    const QImage image = LoadSkinImage(9001);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(4, 1));
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, kKeyColour);
    // Alpha 128 over white gives 0 × 128/255 + 255 × 127/255 = 127 for each channel, and blue
    // stays at 255.
    EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFF, qRgb(127, 127, 255) & 0xFFFFFF);
    // Alpha 1 is still blended, giving 254, so only alpha 0 becomes the key colour.
    EXPECT_EQ(image.pixel(3, 0) & 0xFFFFFF, qRgb(254, 254, 254) & 0xFFFFFF);
    // The third argument replaces kKeyColour for the transparent pixels.
    EXPECT_EQ(LoadSkinImage(9001, u"PNG", 0x00FF00).pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST(LoadSkinImage, NullForMissingResources) {
    EXPECT_TRUE(LoadSkinImage(9999).isNull());
    // The type is part of the lookup, so an existing number under another type gives null.
    EXPECT_TRUE(LoadSkinImage(9001, u"BMP").isNull());
}

TEST(LoadImageFile, DrawsOverWhiteAndReportsTheSize) {
    TempHome home;
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));
    ASSERT_TRUE(source.save(home.filePath("picture.png")));

    int width = 0;
    int height = 0;
    const QImage image = LoadImageFile(home.filePath("picture.png"), &width, &height);
    EXPECT_EQ(QSize(width, height), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(2, 1) & 0xFFFFFF, 0xFFFFFFu);

    home.writeFile("broken.png", "not an image");
    // Set to -1 so the last check proves that failed loads leave the out-parameters untouched.
    width = -1;
    EXPECT_TRUE(LoadImageFile(home.filePath("broken.png"), &width, &height).isNull());
    EXPECT_TRUE(LoadImageFile(home.filePath("missing.png"), &width, &height).isNull());
    EXPECT_EQ(width, -1);
}

// What a file holds, and whether it is an image the loader shows.
struct ImageFileCase {
    const char* name;
    QByteArray bytes;
    bool image;
};

// Lets gtest print a failing row by its name instead of its bytes.
void PrintTo(const ImageFileCase& row, std::ostream* out) {
    *out << row.name;
}

// Encodes a 5 × 4 solid PNG in memory. The table also cuts it to its 8-byte signature, or drops
// its last 12 bytes, which are the empty IEND chunk.
QByteArray pngBytes() {
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(qRgba(0, 128, 255, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageFiles : public testing::TestWithParam<ImageFileCase> {};

// The check a feed's image must pass before it is kept says yes exactly where the loader that
// shows it would: the whole file is decoded, not only its signature.
TEST_P(ImageFiles, CanLoadImageFileAgreesWithTheLoader) {
    const ImageFileCase& row = GetParam();
    TempHome home;
    home.writeFile("picture.png", row.bytes);
    const QString path = home.filePath("picture.png");
    EXPECT_EQ(CanLoadImageFile(path), row.image);
    EXPECT_EQ(!LoadImageFile(path, nullptr, nullptr).isNull(), row.image);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, ImageFiles,
    testing::Values(ImageFileCase{"Png", pngBytes(), true},
                    ImageFileCase{"PlainTextGreymap", "P2\n2 1\n9\n0 9\n", true},
                    ImageFileCase{"PngWithoutItsLastChunk", pngBytes().chopped(12), false},
                    ImageFileCase{"PngSignatureAlone", pngBytes().first(8), false},
                    ImageFileCase{"ErrorPage", "<html><body>Internal Server Error</body></html>", false},
                    ImageFileCase{"Empty", "", false}),
    [](const testing::TestParamInfo<ImageFileCase>& info) { return std::string(info.param.name); });

}  // namespace
