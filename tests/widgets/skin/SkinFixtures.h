#pragma once

#include "SkinImage.h"
#include "SkinnedSurface.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <initializer_list>

// Small skin images with a known colour per part, so painted pixels tell where they came from.
inline QImage solidImage(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A horizontal strip of equal frames, one colour each.
inline QImage frameStrip(QSize frame, std::initializer_list<QRgb> colours) {
    QImage strip(frame.width() * static_cast<int>(colours.size()), frame.height(), QImage::Format_RGB32);
    int x = 0;
    for (QRgb colour : colours) {
        QPainter(&strip).fillRect(x, 0, frame.width(), frame.height(), QColor::fromRgb(colour));
        x += frame.width();
    }
    return strip;
}

inline QRgb rgbAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// A parent whose background is one known colour, for controls that paint over their parent.
class PlainSurface : public QWidget, public SkinnedSurface {
public:
    explicit PlainSurface(QRgb colour) : m_colour(colour) { resize(300, 200); }
    void eraseBackground(QPainter& painter) override { painter.fillRect(rect(), QColor::fromRgb(m_colour)); }

private:
    QRgb m_colour;
};
