#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

class QPainter;

// How a background image covers a window: c = border, C = caption band height (−1: none).
struct SkinGeometry {
    int border = 3;
    int captionHeight = -1;
    bool nineSlice = false;
};

// Paints `background` over a window of `window` size: nine-slice (caption band tiled, edges
// and centre stretched) or plain (image at the origin with the right edge carried to the
// window's right), then the bottom row in both modes. Stretches take the nearest pixel.
void PaintSkin(QPainter& painter, const QImage& background, QSize window, const SkinGeometry& geometry);

// The window's shape: its rectangle less the key-colour pixels of the background's four
// 9 × 9 corner squares, mapped to the window's corners.
QRegion CornerRegion(const QImage& background, QSize window);
