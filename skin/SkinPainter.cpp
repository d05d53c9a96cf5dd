/*
 * Paints a skin background onto a window of any size and works out the window's shaped outline.
 * PaintSkin picks the nine-slice or plain layout, each a series of blit calls that map a source
 * rectangle of the image to a target rectangle of the window, then draws the bottom border row the
 * same way in both. blit copies pixels unblended and, for stretched areas whose rows are each one
 * colour, fills rows instead of resampling. CornerRegion reads the key-colour pixels in the
 * image's corner squares and removes them from the window rectangle.
 */
#include "SkinPainter.h"

#include "SkinImage.h"

#include <QPainter>

namespace {

// Side of the square read at each corner by CornerRegion; key pixels farther in are not cut.
constexpr int kCornerSquare = 9;

// True when every row of `source` is one colour, as in the skin's flat or vertically shaded
// centre and bottom edge.
bool rowsAreUniform(const QImage& image, const QRect& source) {
    // Each row is compared only with its own leftmost pixel, so a vertical gradient still counts
    // as uniform and a one-column source always does.
    for (int y = source.top(); y <= source.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = source.left() + 1; x <= source.right(); ++x) {
            if (line[x] != line[source.left()]) {
                return false;
            }
        }
    }
    return true;
}

void blit(QPainter& painter, const QImage& image, const QRect& target, const QRect& source) {
    // Empty rectangles arise when the window or image is smaller than two borders; these, and any
    // source outside the image, are simply not painted.
    if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 || source.height() <= 0 ||
        !image.rect().contains(source)) {
        return;
    }
    // Stretching rows of one colour is filling them: far cheaper than resampling, and the
    // centre of a large window is most of what a paint costs.
    if (target.size() != source.size() && rowsAreUniform(image, source)) {
        for (int y = 0; y < target.height(); ++y) {
            // Nearest source row for the centre of target row y: a source 4 rows high stretched to
            // 8 gives rows 0, 0, 1, 1, 2, 2, 3, 3; qint64 keeps the product from overflowing.
            const int row = source.top() +
                            static_cast<int>((y * 2 + 1) * qint64(source.height()) / (2 * target.height()));
            painter.fillRect(target.left(), target.top() + y, target.width(), 1,
                             QColor::fromRgb(image.pixel(source.left(), row)));
        }
        return;
    }
    // Other cases, same-size copies included, scale by nearest pixel because PaintSkin turns
    // smoothing off.
    painter.drawImage(target, image, source);
}

// Nine-slice with a caption band: the band's middle is tiled so that its texture keeps its
// scale on any width; the right part is drawn last, over the final copy.
void paintCaptionBand(QPainter& painter, const QImage& image, QSize window, int c, int band) {
    const int bw = image.width();
    const int step = bw - 2 * c;
    // Left corner of the band at its own size, then tiles of the band's middle (image width less
    // both corners) from x = c onward.
    blit(painter, image, QRect(0, 0, c, band), QRect(0, 0, c, band));
    if (step > 0) {
        for (int x = c;; x += step) {
            blit(painter, image, QRect(x, 0, step, band), QRect(c, 0, step, band));
            // Tiles go on until one starts at or past W − c: image 20 wide, c = 3, window 40 gives
            // step 14 and tiles at 3, 17, 31 and 45.
            if (x >= window.width() - c) {
                break;
            }
        }
    }
    // Right corner from the image's right edge, drawn over whatever the last tile left at W − c.
    blit(painter, image, QRect(window.width() - c, 0, c, band), QRect(bw - c, 0, c, band));
}

void paintNineSlice(QPainter& painter, const QImage& image, QSize window, int c, int band) {
    const int bw = image.width();
    const int bh = image.height();
    const int W = window.width();
    const int H = window.height();
    // A negative band means no caption: top corners and top edge are c high and the sides start at
    // c.
    if (band < 0) {
        blit(painter, image, QRect(0, 0, c, c), QRect(0, 0, c, c));
        blit(painter, image, QRect(W - c, 0, c, c), QRect(bw - c, 0, c, c));
        // Top edge and side edges stretch the image's middle strip to the window's; the centre is
        // painted by the shared step at the end.
        blit(painter, image, QRect(c, 0, W - 2 * c, c), QRect(c, 0, bw - 2 * c, c));
        blit(painter, image, QRect(0, c, c, H - 2 * c), QRect(0, c, c, bh - 2 * c));
        blit(painter, image, QRect(W - c, c, c, H - 2 * c), QRect(bw - c, c, c, bh - 2 * c));
    } else {
        paintCaptionBand(painter, image, window, c, band);
        // With a caption band the sides begin under the band and stop c above the bottom, which
        // PaintSkin paints afterwards.
        blit(painter, image, QRect(0, band, c, H - band - c), QRect(0, band, c, bh - band - c));
        blit(painter, image, QRect(W - c, band, c, H - band - c), QRect(bw - c, band, c, bh - band - c));
    }
    // The centre starts under the top border or under the band and ends c above the bottom.
    const int top = band < 0 ? c : band;
    blit(painter, image, QRect(c, top, W - 2 * c, H - top - c), QRect(c, top, bw - 2 * c, bh - top - c));
}

void paintPlain(QPainter& painter, const QImage& image, QSize window, int c, int band) {
    const int bw = image.width();
    const int bh = image.height();
    const int W = window.width();
    const int H = window.height();
    const int top = band < 0 ? c : band;
    // The image is copied at its own size to the origin; only its right edge is then carried to
    // the window's right.
    blit(painter, image, QRect(0, 0, bw, bh), image.rect());
    // The right edge's top part, c wide and as high as the border or band, keeps its size.
    blit(painter, image, QRect(W - c, 0, c, top), QRect(bw - c, 0, c, top));
    const int below = band < 0 ? 2 * c : band + c;
    // The rest of the right edge stretches from top to c above the bottom: below = top + c, so
    // band 30 and c 3 give H − 33 rows.
    blit(painter, image, QRect(W - c, top, c, H - below), QRect(bw - c, top, c, bh - below));
}

}  // namespace

void PaintSkin(QPainter& painter, const QImage& background, QSize window, const SkinGeometry& geometry) {
    if (background.isNull()) {
        return;
    }
    const int c = geometry.border;
    const int band = geometry.captionHeight;
    painter.save();
    // Nearest-pixel scaling keeps the key colour from mixing into neighbours at stretched edges;
    // Source mode writes image pixels as they are, without blending with what is under them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (geometry.nineSlice) {
        paintNineSlice(painter, background, window, c, band);
    } else {
        paintPlain(painter, background, window, c, band);
    }
    const int bw = background.width();
    const int bh = background.height();
    const int W = window.width();
    const int H = window.height();
    // Bottom corners and bottom edge for both layouts, from the image's last c rows to the
    // window's last c rows.
    blit(painter, background, QRect(0, H - c, c, c), QRect(0, bh - c, c, c));
    blit(painter, background, QRect(c, H - c, W - 2 * c, c), QRect(c, bh - c, bw - 2 * c, c));
    blit(painter, background, QRect(W - c, H - c, c, c), QRect(bw - c, bh - c, c, c));
    painter.restore();
}

QRegion CornerRegion(const QImage& background, QSize window) {
    QRegion region(0, 0, window.width(), window.height());
    if (background.isNull()) {
        return region;
    }
    const int bw = background.width();
    const int bh = background.height();
    const int W = window.width();
    const int H = window.height();
    // Cuts one window pixel when the mapped image pixel has the key colour, whatever its alpha.
    const auto cutIfKey = [&](int imageX, int imageY, int windowX, int windowY) {
        if (isKeyColour(background.pixel(imageX, imageY))) {
            region -= QRegion(windowX, windowY, 1, 1);
        }
    };
    // Top squares: image pixel (x, y) maps to the same window pixel, and its mirror bw − 1 − x
    // maps to W − 1 − x; image width 100 and window 300 map (99, 0) to (299, 0).
    for (int y = 0; y < bh && y < kCornerSquare; ++y) {
        for (int x = 0; x < bw && x < kCornerSquare; ++x) {
            cutIfKey(x, y, x, y);
            cutIfKey(bw - 1 - x, y, W - 1 - x, y);
        }
    }
    // Bottom squares cover the image's last 9 rows, or all of them if fewer, shifted by H − bh so
    // the image's last row lands on the window's last row.
    for (int y = std::max(0, bh - kCornerSquare); y < bh; ++y) {
        for (int x = 0; x < bw && x < kCornerSquare; ++x) {
            cutIfKey(x, y, x, H - bh + y);
            cutIfKey(bw - 1 - x, y, W - 1 - x, H - bh + y);
        }
    }
    return region;
}
