#include "SkinImage.h"
#include "TempHome.h"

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
    EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFF, qRgb(127, 127, 255) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(3, 0) & 0xFFFFFF, qRgb(254, 254, 254) & 0xFFFFFF);
    EXPECT_EQ(LoadSkinImage(9001, u"PNG", 0x00FF00).pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST(LoadSkinImage, NullForMissingResources) {
    EXPECT_TRUE(LoadSkinImage(9999).isNull());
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
    width = -1;
    EXPECT_TRUE(LoadImageFile(home.filePath("broken.png"), &width, &height).isNull());
    EXPECT_TRUE(LoadImageFile(home.filePath("missing.png"), &width, &height).isNull());
    EXPECT_EQ(width, -1);
}

}  // namespace
