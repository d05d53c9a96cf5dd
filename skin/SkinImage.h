#pragma once

#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringView>

// Skin bitmaps are opaque images in which the key colour magenta marks transparent pixels.
inline constexpr QRgb kKeyColour = 0xFF00FF;

// True for the key colour, whatever the pixel's alpha byte says.
inline bool isKeyColour(QRgb pixel) {
    return (pixel & 0xFFFFFF) == kKeyColour;
}

// A skin image from the program's resources (":/skin/<id>.<type in lower case>"), as an opaque
// image: alpha 255 keeps the colour, alpha 0 becomes `keyColour`, partial alpha is blended over
// white. Null when the resource is missing or cannot be decoded.
QImage LoadSkinImage(unsigned id, QStringView type = u"PNG", QRgb keyColour = kKeyColour);

// An image file drawn over white, and its size. Null (size untouched) when it cannot be read.
QImage LoadImageFile(const QString& path, int* width, int* height);
// Whether LoadImageFile can show the file: its bytes decode as an image.
bool CanLoadImageFile(const QString& path);

// The image with the key colour made fully transparent, for drawing skin parts over others.
QImage WithKeyTransparent(const QImage& image);
