/*
 * Turns skin resources and image files into opaque RGB32 images, and prepares skin images for
 * drawing with the key colour cut out. LoadSkinImage flattens alpha pixel by pixel so that fully
 * transparent pixels become the key colour, which CornerRegion and WithKeyTransparent later
 * recognise. LoadImageFile flattens by painting the file over white instead.
 */
#include "SkinImage.h"

#include <QPainter>

namespace {

QRgb overWhite(QRgb pixel, QRgb keyColour) {
    const int alpha = qAlpha(pixel);
    if (alpha == 255) {
        return pixel | 0xFF000000;
    }
    if (alpha == 0) {
        // Fully transparent pixels take the key colour, so later passes treat them as holes.
        return keyColour | 0xFF000000;
    }
    // Partial alpha is blended over white: alpha 128 on a channel of 0 gives (0 + 127 × 255) / 255
    // = 127.
    const auto blend = [alpha](int channel) { return (alpha * channel + (255 - alpha) * 255) / 255; };
    return qRgb(blend(qRed(pixel)), blend(qGreen(pixel)), blend(qBlue(pixel)));
}

}  // namespace

QImage LoadSkinImage(unsigned id, QStringView type, QRgb keyColour) {
    const QImage decoded(QStringLiteral(":/skin/%1.%2").arg(QString::number(id), type.toString().toLower()));
    if (decoded.isNull()) {
        return {};
    }
    // Straight (not premultiplied) alpha, so each channel is the colour the rule blends.
    const QImage source = decoded.convertToFormat(QImage::Format_ARGB32);
    QImage opaque(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            out[x] = overWhite(in[x], keyColour);
        }
    }
    return opaque;
}

QImage LoadImageFile(const QString& path, int* width, int* height) {
    const QImage decoded(path);
    if (decoded.isNull()) {
        return {};
    }
    QImage image(decoded.size(), QImage::Format_RGB32);
    // Filling with white first makes the file's transparent parts white rather than whatever the
    // new image held.
    image.fill(Qt::white);
    QPainter(&image).drawImage(0, 0, decoded);
    if (width) {
        *width = image.width();
    }
    if (height) {
        *height = image.height();
    }
    return image;
}

bool CanLoadImageFile(const QString& path) {
    return !QImage(path).isNull();
}

QImage WithKeyTransparent(const QImage& image) {
    // ARGB32 lets a pixel set to 0 become fully transparent; the key test ignores the alpha byte.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            if (isKeyColour(line[x])) {
                line[x] = 0;
            }
        }
    }
    // Premultiplied last, the form QPainter draws fastest; transparent pixels stay 0 in either
    // form.
    return masked.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
