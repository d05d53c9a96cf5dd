/*
 * Draws the window and notice backgrounds and the updater's progress bar pictures. framedPanel
 * works row by row: each row gets one colour, either from captionRow or from the body gradient,
 * and then each pixel is clipped against the rounded box. Pixels outside the box keep the key
 * colour and pixels on its edge may take the border colour. The progress pieces are antialiased
 * QPainter drawings flattened over the dialog body colour by keyedOver, then made symmetric by
 * mirroredFromLeft.
 */
#include "panels.h"

#include "palette.h"
#include "pixels.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Within the four-pixel border, so the rounding never reaches the tiled or stretched parts.
constexpr int kCornerRadius = 4;
// Shared by every preset, so dialogs, main window and notices all have bands of the same height.
constexpr int kCaptionHeight = 30;

// Checks the stripe rows first, then the accent on the last row, and grades everything between.
// With dialogLook, row 0 is the stripe, row 29 is the accent, and rows 1 to 28 map to gradient
// rows 0 to 27 of 28, so row 28 gets captionBottom exactly.
QRgb captionRow(const PanelLook& look, int y) {
    if (y < look.stripeRows) {
        return look.stripe;
    }
    if (y == look.captionHeight - 1) {
        return look.accent;
    }
    return rowGradient(look.captionTop, look.captionBottom, y - look.stripeRows,
                       look.captionHeight - 1 - look.stripeRows);
}

QImage troughDrawing(QSize size) {
    QImage drawing = transparentCanvas(size);
    {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF outer(0, 0, size.width(), size.height());
        // Half the height makes the ends fully round: 10.5 for the 21-pixel bar.
        const qreal radius = outer.height() / 2;
        // Shadow above, light below: the rim is what makes the channel look sunk into the dialog.
        QLinearGradient rim(0, 0, 0, outer.height());
        rim.setColorAt(0, QColor(palette::kTroughRimTop));
        rim.setColorAt(1, QColor(palette::kTroughRimBottom));
        painter.setBrush(rim);
        painter.drawRoundedRect(outer, radius, radius);
        // Inset by one pixel with a radius one smaller, so the rim shows as an even one-pixel ring
        // around the channel.
        const QRectF channel = outer.adjusted(1, 1, -1, -1);
        QLinearGradient depth(0, channel.top(), 0, channel.bottom());
        depth.setColorAt(0, QColor(palette::kTroughTop));
        depth.setColorAt(1, QColor(palette::kTroughBottom));
        painter.setBrush(depth);
        painter.drawRoundedRect(channel, radius - 1, radius - 1);
    }
    return drawing;
}

}  // namespace

PanelLook dialogLook() {
    return {.captionHeight = kCaptionHeight,
            .stripeRows = 1,
            .stripe = palette::kCaptionSheen,
            .captionTop = palette::kCaptionTop,
            .captionBottom = palette::kCaptionBottom,
            .accent = palette::kGold,
            .framedCaption = false,
            .bodyTop = palette::kDialogBody,
            .bodyBottom = palette::kDialogBody,
            .border = palette::kDialogBorder};
}

PanelLook mainWindowLook() {
    PanelLook look = dialogLook();
    look.bodyTop = palette::kWindowBody;
    look.bodyBottom = palette::kWindowBody;
    look.border = palette::kWindowBorder;
    return look;
}

PanelLook noticeLook() {
    // The notice writes its title in dark ink, so its band is light, tied to the caption
    // family by a strip of caption blue along the top.
    return {.captionHeight = kCaptionHeight,
            .stripeRows = 3,
            .stripe = palette::kCaptionTop,
            .captionTop = palette::kNoticeHeaderTop,
            .captionBottom = palette::kNoticeHeaderBottom,
            .accent = palette::kGold,
            .framedCaption = true,
            .bodyTop = palette::kNoticeBodyTop,
            .bodyBottom = palette::kDialogBody,
            .border = palette::kDialogBorder};
}

QImage framedPanel(QSize size, const PanelLook& look) {
    QImage image = keyCanvas(size);
    const QRect box(QPoint(0, 0), size);
    // Zero or negative when the picture is no taller than the band; then every row takes the
    // caption branch.
    const int bodyRows = size.height() - look.captionHeight;
    for (int y = 0; y < size.height(); ++y) {
        const bool inCaption = y < look.captionHeight;
        const QRgb row = inCaption
                             ? captionRow(look, y)
                             : rowGradient(look.bodyTop, look.bodyBottom, y - look.captionHeight, bodyRows);
        // Body rows always take the border on their edge pixels. Caption rows take it only in a
        // framed caption below the stripe: for noticeLook, rows 0 to 2 run to the edge in the
        // stripe colour and rows 3 to 29 are bordered.
        const bool framed = !inCaption || (look.framedCaption && y >= look.stripeRows);
        for (int x = 0; x < size.width(); ++x) {
            const QPoint p(x, y);
            // Corner pixels outside the rounding keep the key colour from keyCanvas.
            if (!insideRounded(box, kCornerRadius, Corners::All, p)) {
                continue;
            }
            const bool edge = onRoundedEdge(box, kCornerRadius, Corners::All, p);
            image.setPixel(p, edge && framed ? look.border : row);
        }
    }
    return image;
}

QImage progressTrough(QSize size) {
    return mirroredFromLeft(keyedOver(troughDrawing(size), solidCanvas(size, palette::kDialogBody)));
}

// Opens a two-pixel channel around the gold bar: one pixel of rim plus one of the trough's dark
// channel.
QImage progressFill(QSize size) {
    QImage drawing = transparentCanvas(size);
    {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A dark pixel of channel stays visible around the fill, even at 100 %.
        const QRectF bar = QRectF(0, 0, size.width(), size.height()).adjusted(2, 2, -2, -2);
        const qreal radius = bar.height() / 2;
        QLinearGradient gold(0, bar.top(), 0, bar.bottom());
        gold.setColorAt(0, QColor(palette::kGoldLight));
        gold.setColorAt(0.45, QColor(palette::kGold));
        gold.setColorAt(1, QColor(palette::kGoldDeep));
        painter.setBrush(gold);
        painter.drawRoundedRect(bar, radius, radius);
        // The gloss follows the caps, so a bar revealed from either end shows it whole.
        QPainterPath body;
        body.addRoundedRect(bar, radius, radius);
        QPainterPath upperHalf;
        // The upper 8.5 rows of the bar; intersecting them with the rounded body keeps the gloss
        // inside the caps.
        upperHalf.addRect(bar.adjusted(0, 0, 0, -bar.height() / 2));
        painter.setBrush(QColor(255, 255, 255, 60));
        painter.drawPath(body.intersected(upperHalf));
    }
    // The trough drawing lies under the fill here, so the fill's antialiased edges blend into the
    // channel exactly as it will look when drawn over progressTrough.
    QImage trough = solidCanvas(size, palette::kDialogBody);
    QPainter(&trough).drawImage(0, 0, troughDrawing(size));
    return mirroredFromLeft(keyedOver(drawing, trough));
}
