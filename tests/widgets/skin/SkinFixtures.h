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

// Every pixel of this parent tells where it lies, so a control's background shows whether it
// came from the right place. Red and green stay below 0x80 to leave room for red text.
inline QRgb backdropAt(int x, int y) {
    return qRgb((x * 3) & 0x7F, (y * 5) & 0x7F, 0x40);
}

class Backdrop : public QWidget, public SkinnedSurface {
public:
    explicit Backdrop(QSize size) { resize(size); }

    void eraseBackground(QPainter& painter) override {
        QImage image(size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                image.setPixel(x, y, backdropAt(x, y));
            }
        }
        painter.drawImage(0, 0, image);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        eraseBackground(painter);
    }
};

// A parent whose background is one known colour, for controls that paint over their parent.
class PlainSurface : public QWidget, public SkinnedSurface {
public:
    explicit PlainSurface(QRgb colour) : m_colour(colour) { resize(300, 200); }
    void eraseBackground(QPainter& painter) override { painter.fillRect(rect(), QColor::fromRgb(m_colour)); }

private:
    QRgb m_colour;
};
