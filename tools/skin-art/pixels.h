#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

// Pixel-exact building blocks. Everything that borders the key colour is decided per pixel:
// an antialiased edge would leave a ring of half-magenta colours that no key test removes.

enum class Corners { All, Top };

struct BoxLook {
    QRgb border;
    QRgb fillTop;
    QRgb fillBottom;
    bool bottomBorder = true;
};

QRgb mix(QRgb from, QRgb to, double t);
QRgb rowGradient(QRgb top, QRgb bottom, int row, int rows);

QImage keyCanvas(QSize size);
QImage solidCanvas(QSize size, QRgb colour);

bool insideRounded(const QRect& box, int radius, Corners corners, QPoint p);
bool onRoundedEdge(const QRect& box, int radius, Corners corners, QPoint p, bool bottomEdge = true);
void paintBox(QImage& image, const QRect& box, int radius, Corners corners, const BoxLook& look);

// A transparent ARGB drawing made opaque: pixels at least half covered keep their colour at
// full strength, the rest become the key colour.
QImage keyed(const QImage& drawing);
// The drawing laid over a known opaque backdrop, so antialiased edges blend into what will
// really lie beneath; only pixels the drawing never reaches become the key colour.
QImage keyedOver(const QImage& drawing, const QImage& backdrop);
// Key colour to alpha 0, for a picture that must also work as a plain icon.
QImage keyToAlpha(const QImage& image);

// The left half reflected onto the right, so both ends of a bar are the same pixels.
QImage mirroredFromLeft(const QImage& image);

QImage transparentCanvas(QSize size);
QImage strip(const QList<QImage>& frames);
