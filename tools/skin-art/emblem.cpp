/*
 * Draws the application emblem with vector shapes on a 256-unit grid scaled to each requested
 * size, so each size is its own rendering and not a resample. It also draws a gold favourites star
 * on a 32-unit scale. The icon keeps its antialiased alpha, while the star is passed through the
 * key colour and back.
 */
#include "emblem.h"

#include "palette.h"
#include "pixels.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// Drawn on a 256-unit grid and scaled, so every size is a true rendering and not a blur.
constexpr qreal kGrid = 256;

// The V of Vektra, its right arm swept up like a kestrel's wing.
QPolygonF leftArm() {
    return QPolygonF({{46, 62}, {98, 62}, {125, 150}, {125, 206}, {104, 206}});
}

QPolygonF rightArm() {
    return QPolygonF({{131, 150}, {166, 56}, {222, 40}, {154, 206}, {131, 206}});
}

// The painting order sets what lies on top: the gradient tile, then the gold foot clipped to the
// tile, then the arms' shadows, then the arms themselves.
void paintEmblem(QPainter& painter) {
    const QRectF tile(10, 10, 236, 236);
    constexpr qreal kTileRadius = 54;
    QLinearGradient blue(0, tile.top(), 0, tile.bottom());
    blue.setColorAt(0, QColor(palette::kCaptionSheen));
    blue.setColorAt(0.45, QColor(palette::kCaptionTop));
    blue.setColorAt(1, QColor(palette::kCaptionBottom).darker(125));
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawRoundedRect(tile, kTileRadius, kTileRadius);

    // The caption's gold line, echoed along the foot of the tile.
    QPainterPath tilePath;
    // Intersecting the stripe with the rounded tile keeps it inside the lower corners instead of
    // poking past them.
    tilePath.addRoundedRect(tile, kTileRadius, kTileRadius);
    QPainterPath foot;
    foot.addRect(QRectF(tile.left(), 222, tile.width(), 8));
    painter.setBrush(QColor(palette::kGold));
    painter.drawPath(tilePath.intersected(foot));

    // Translucent black copies of both arms, shifted 7 units down and drawn first, show beneath
    // the arms as a drop shadow.
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawPolygon(leftArm().translated(0, 7));
    painter.drawPolygon(rightArm().translated(0, 7));

    painter.setBrush(QColor(palette::kGlyph));
    painter.drawPolygon(leftArm());
    QLinearGradient wing(0, 40, 0, 206);
    wing.setColorAt(0, QColor(palette::kGoldLight));
    wing.setColorAt(1, QColor(palette::kGold));
    painter.setBrush(wing);
    painter.drawPolygon(rightArm());
}

// Ten points alternate between the outer and inner radius in 36-degree steps. The first point is
// at -90 degrees, which in y-down image coordinates is straight up, so the star's top point is
// upright.
QPolygonF starOutline(QPointF centre, qreal outer, qreal inner) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const qreal radius = i % 2 == 0 ? outer : inner;
        star << centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    }
    return star;
}

}  // namespace

QImage applicationIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale is size over 256, so a 48-px icon draws the grid at 0.1875.
    painter.scale(size / kGrid, size / kGrid);
    paintEmblem(painter);
    // The painter must end before the image is converted, or the conversion could read an image
    // that is still being painted.
    painter.end();
    // Antialiasing is done in premultiplied form; the result is returned as straight ARGB.
    return icon.convertToFormat(QImage::Format_ARGB32);
}

QList<Artwork> applicationIconArtwork() {
    // Each size is rendered afresh from the grid rather than reduced from the 256-px image.
    return {{"128", applicationIcon(256), {}},
            {"128-48", applicationIcon(48), {}},
            {"128-32", applicationIcon(32), {}},
            {"128-16", applicationIcon(16), {}}};
}

QImage favouritesStar(int size) {
    QImage drawing = transparentCanvas(QSize(size, size));
    {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        // For example, size 16 gives a unit of 0.5: a centre at (8, 8.5), an outer radius of 7.5
        // and an inner radius of 3.2.
        const qreal unit = size / 32.0;
        const QPolygonF star = starOutline(QPointF(16, 17) * unit, 15 * unit, 6.4 * unit);
        QLinearGradient gold(0, 2 * unit, 0, 30 * unit);
        gold.setColorAt(0, QColor(palette::kGoldLight));
        gold.setColorAt(0.55, QColor(palette::kGold));
        gold.setColorAt(1, QColor(palette::kGoldDeep));
        painter.setBrush(gold);
        painter.setPen(
            QPen(QColor(palette::kGoldOutline), 1.2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolygon(star);
    }
    // The round trip through the key colour and back turns each antialiased edge pixel into either
    // full or empty.
    return keyToAlpha(keyed(drawing));
}
