/*
 * Per-pixel helpers used by the panel and button drawings: colour interpolation, canvases,
 * rounded-box tests, box painting, mirroring and strip assembly. insideRounded is the base test;
 * onRoundedEdge and paintBox build on it. In opaque RGB32 pictures, palette::kKey marks the pixels
 * that are not part of the picture. keyed and keyedOver produce that convention from ARGB
 * drawings, and keyToAlpha turns it back into transparency.
 */
#include "pixels.h"

#include "palette.h"

#include <QPainter>

#include <cmath>

QRgb mix(QRgb from, QRgb to, double t) {
    // Rounds each channel separately. t = 0 gives from, t = 1 gives to, and qRgb makes the result
    // fully opaque.
    const auto channel = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return qRgb(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                channel(qBlue(from), qBlue(to)));
}

QRgb rowGradient(QRgb top, QRgb bottom, int row, int rows) {
    // A single row would divide by zero, so it takes top. Otherwise row 0 is top and row rows − 1
    // is bottom; with rows 5, row 2 is the midpoint.
    return rows <= 1 ? top : mix(top, bottom, static_cast<double>(row) / (rows - 1));
}

QImage solidCanvas(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage keyCanvas(QSize size) {
    return solidCanvas(size, palette::kKey);
}

QImage transparentCanvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool insideRounded(const QRect& box, int radius, Corners corners, QPoint p) {
    if (!box.contains(p)) {
        return false;
    }
    // How far the pixel lies inside the corner zone. With box.left() 0 and radius 4, x = 0 gives 4
    // and x ≥ 4 gives 0.
    const int dx = p.x() < box.left() + radius    ? box.left() + radius - p.x()
                   : p.x() > box.right() - radius ? p.x() - (box.right() - radius)
                                                  : 0;
    const int dy = p.y() < box.top() + radius      ? box.top() + radius - p.y()
                   : p.y() > box.bottom() - radius ? p.y() - (box.bottom() - radius)
                                                   : 0;
    // A pixel on a straight side or in the middle band is never clipped.
    if (dx == 0 || dy == 0) {
        return true;
    }
    // With Corners::Top the bottom corners stay square.
    if (corners == Corners::Top && p.y() > box.bottom() - radius) {
        return true;
    }
    // Pixel centres against an arc pulled in by a third of a pixel: at radii of two to
    // four pixels this shaves the steps a designer would draw by hand ({1}, {2,1}, {3,1,1}).
    const double cx = dx - 0.5;
    const double cy = dy - 0.5;
    return std::hypot(cx, cy) <= radius - 0.3;
}

bool onRoundedEdge(const QRect& box, int radius, Corners corners, QPoint p, bool bottomEdge) {
    if (!insideRounded(box, radius, corners, p)) {
        return false;
    }
    // Without a bottom edge, neighbours below the box count as inside, so the last row gets the
    // fill rather than the border.
    const auto outside = [&](QPoint q) {
        if (!bottomEdge && q.y() > box.bottom()) {
            return false;
        }
        return !insideRounded(box, radius, corners, q);
    };
    // Uses only the four direct neighbours, so the edge is one pixel thick and joins diagonally
    // around the corners.
    return outside(p + QPoint(-1, 0)) || outside(p + QPoint(1, 0)) || outside(p + QPoint(0, -1)) ||
           outside(p + QPoint(0, 1));
}

void paintBox(QImage& image, const QRect& box, int radius, Corners corners, const BoxLook& look) {
    for (int y = box.top(); y <= box.bottom(); ++y) {
        // Uses box.height() as the row count, so the last row reaches fillBottom.
        const QRgb fill = rowGradient(look.fillTop, look.fillBottom, y - box.top(), box.height());
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPoint p(x, y);
            if (!insideRounded(box, radius, corners, p)) {
                // Clipped pixels are set to the key colour explicitly, overwriting whatever the
                // image held there.
                image.setPixel(p, palette::kKey);
            } else if (onRoundedEdge(box, radius, corners, p, look.bottomBorder)) {
                image.setPixel(p, look.border);
            } else {
                image.setPixel(p, fill);
            }
        }
    }
}

QImage keyed(const QImage& drawing) {
    const QImage source = drawing.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = source.pixel(x, y);
            // Non-premultiplied ARGB32 keeps the full colour. Alpha 200 gives the pure colour, and
            // alpha 100 gives the key colour.
            result.setPixel(x, y, qAlpha(pixel) >= 128 ? (pixel | 0xFF000000u) : palette::kKey);
        }
    }
    return result;
}

QImage keyedOver(const QImage& drawing, const QImage& backdrop) {
    // Below this coverage an edge pixel is indistinguishable from the backdrop anyway.
    constexpr int kFaintest = 24;
    // The painter blends the drawing over the backdrop, so half-covered edge pixels take real
    // mixed colours.
    QImage result = backdrop.convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&result);
        painter.drawImage(0, 0, drawing);
    }
    const QImage source = drawing.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // Only near-empty pixels are keyed: alpha 30 keeps its blended colour, and alpha 20
            // becomes the key colour.
            if (qAlpha(source.pixel(x, y)) < kFaintest) {
                result.setPixel(x, y, palette::kKey);
            }
        }
    }
    return result;
}

QImage keyToAlpha(const QImage& image) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            // Compares the RGB part only, so the key colour matches whatever its alpha byte is.
            if ((result.pixel(x, y) & 0xFFFFFFu) == (palette::kKey & 0xFFFFFFu)) {
                result.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    return result;
}

QImage mirroredFromLeft(const QImage& image) {
    QImage result = image;
    for (int y = 0; y < result.height(); ++y) {
        // Starts at (width + 1) / 2. For width 390, columns 195 to 389 copy 194 to 0; for width 5,
        // column 2 is the middle one and is kept.
        for (int x = (result.width() + 1) / 2; x < result.width(); ++x) {
            result.setPixel(x, y, result.pixel(result.width() - 1 - x, y));
        }
    }
    return result;
}

QImage strip(const QList<QImage>& frames) {
    int width = 0;
    for (const QImage& frame : frames) {
        width += frame.width();
    }
    // Height and format come from the first frame, and frames are placed left to right with no
    // gaps.
    QImage result(width, frames.front().height(), frames.front().format());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // Source mode copies each frame's pixels, alpha included, instead of blending them over the
    // transparent fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    int x = 0;
    for (const QImage& frame : frames) {
        painter.drawImage(x, 0, frame);
        x += frame.width();
    }
    return result;
}
