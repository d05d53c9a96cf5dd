/*
 * Builds one review image from sections of artwork in two passes. The first pass measures every
 * block and places it, flowing left to right and wrapping at the fixed sheet width, so the final
 * height is known. The second pass fills the sheet, writes the section headings and paints each
 * block. Each frame is cut from its strip after the key colour is turned to alpha, enlarged by its
 * zoom and drawn over a checkerboard, with its name beneath it.
 */
#include "contact_sheet.h"

#include "pixels.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kSheetWidth = 1400;
constexpr int kMargin = 20;
constexpr int kGap = 16;
constexpr int kFrameGap = 8;
constexpr int kChecker = 6;
constexpr QRgb kSheetColour = qRgb(0x2B, 0x2F, 0x36);
constexpr QRgb kCheckerLight = qRgb(0x8C, 0x8C, 0x8C);
constexpr QRgb kCheckerDark = qRgb(0x74, 0x74, 0x74);
constexpr QRgb kLabelColour = qRgb(0xE8, 0xEC, 0xF1);
constexpr QRgb kNoteColour = qRgb(0x9A, 0xA6, 0xB4);

QFont labelFont(bool bold) {
    QFont font("DejaVu Sans");
    // Labels are 14 px bold and notes 11 px regular; the section headings are enlarged to 18 px
    // later.
    font.setPixelSize(bold ? 14 : 11);
    font.setBold(bold);
    return font;
}

// Small pictures are enlarged so single pixels can be judged; large ones stay true size.
int zoomFor(QSize frame) {
    // The longer side decides: 16x16 gets 4, 48x48 gets 2, and 256x256 stays at 1.
    const int side = std::max(frame.width(), frame.height());
    return side <= 32 ? 4 : side <= 100 ? 2 : 1;
}

// The laid-out measurements of one artwork. The pointer borrows from the sections passed in, which
// must outlive the painting pass.
struct Block {
    const Artwork* artwork;
    int frameCount;
    QSize frame;
    int zoom;
    QSize size;
};

Block measure(const Artwork& artwork, const QFontMetrics& label, const QFontMetrics& note) {
    // A single picture counts as one frame, so the whole image is one frame.
    const int count = std::max<int>(1, static_cast<int>(artwork.frames.size()));
    // The frame width is the strip width divided by the frame count, rounded down. For example, a
    // 64x16 strip with four names gives 16x16 frames, a zoom of 4, and a row 4*64 + 3*8 = 280 px
    // wide.
    const QSize frame(artwork.image.width() / count, artwork.image.height());
    const int zoom = zoomFor(frame);
    int width = count * frame.width() * zoom + (count - 1) * kFrameGap;
    for (const QString& name : artwork.frames) {
        width = std::max(width, note.horizontalAdvance(name));
    }
    width =
        std::max(width, label.horizontalAdvance(artwork.id + "  ") + note.horizontalAdvance("000 x 000 x4"));
    // From top to bottom: the label line, 4 px, the zoomed frame, 4 px, and the line of frame
    // names.
    const int height = label.height() + 4 + frame.height() * zoom + 4 + note.height();
    return {&artwork, count, frame, zoom, QSize(width, height)};
}

void paintChecker(QPainter& painter, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); y += kChecker) {
        for (int x = area.left(); x <= area.right(); x += kChecker) {
            // Cells count from the area's top left, so each frame's checkerboard starts with a
            // light cell.
            const bool light = ((x - area.left()) / kChecker + (y - area.top()) / kChecker) % 2 == 0;
            // The last row and column of cells are clipped to the area, so a frame whose zoomed
            // size is not a multiple of 6 is not overrun.
            painter.fillRect(QRect(x, y, kChecker, kChecker).intersected(area),
                             QColor(light ? kCheckerLight : kCheckerDark));
        }
    }
}

void paintBlock(QPainter& painter, const Block& block, QPoint at, const QFont& labelFace,
                const QFont& noteFace) {
    const Artwork& artwork = *block.artwork;
    const QFontMetrics label(labelFace);
    const QFontMetrics note(noteFace);
    painter.setPen(QColor(kLabelColour));
    painter.setFont(labelFace);
    // The baseline is set at the ascent so the top of the text lines up with the block's top.
    painter.drawText(at + QPoint(0, label.ascent()), artwork.id);
    painter.setPen(QColor(kNoteColour));
    painter.setFont(noteFace);
    QString size = QString("%1 x %2").arg(artwork.image.width()).arg(artwork.image.height());
    if (block.zoom > 1) {
        size += QString(" x%1").arg(block.zoom);
    }
    // The size note uses the label metrics for its offset, the same width measure() reserved for
    // the id.
    painter.drawText(at + QPoint(label.horizontalAdvance(artwork.id + "  "), label.ascent()), size);

    // Converted once per block; every frame is then cut from this copy.
    const QImage seeThrough = keyToAlpha(artwork.image);
    const int top = at.y() + label.height() + 4;
    for (int i = 0; i < block.frameCount; ++i) {
        // Each frame steps by its zoomed width plus kFrameGap, the same spacing measure() used for
        // the block width.
        const QRect target(at.x() + i * (block.frame.width() * block.zoom + kFrameGap), top,
                           block.frame.width() * block.zoom, block.frame.height() * block.zoom);
        paintChecker(painter, target);
        painter.drawImage(target, seeThrough.copy(QRect(QPoint(i * block.frame.width(), 0), block.frame)));
        // Single pictures have no names, so nothing is written under them.
        if (!artwork.frames.isEmpty()) {
            painter.drawText(QPoint(target.left(), target.bottom() + 4 + note.ascent()),
                             artwork.frames.at(i));
        }
    }
}

}  // namespace

QImage contactSheet(const QList<SheetSection>& sections) {
    const QFont titleFace = labelFont(true);
    const QFont noteFace = labelFont(false);
    const QFontMetrics title(titleFace);
    const QFontMetrics note(noteFace);

    // Lay out first, so the sheet can be made exactly as tall as it needs to be.
    struct Placed {
        Block block;
        QPoint at;
    };
    QList<Placed> placed;
    QList<QPair<QString, int>> headings;
    // A running cursor: measuring moves it down, and it ends as the total content height.
    int y = kMargin;
    for (const SheetSection& section : sections) {
        headings.append({section.title, y});
        y += title.height() + kGap / 2;
        int x = kMargin;
        int rowHeight = 0;
        for (const Artwork& artwork : section.artwork) {
            const Block block = measure(artwork, title, note);
            // Wraps only when the block is not first in its row, so a block wider than the sheet
            // gets a row of its own instead of leaving an empty row.
            if (x > kMargin && x + block.size.width() > kSheetWidth - kMargin) {
                x = kMargin;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            placed.append({block, QPoint(x, y)});
            // Blocks sit two gaps (32 px) apart across a row, and rows one gap apart.
            x += block.size.width() + kGap * 2;
            rowHeight = std::max(rowHeight, block.size.height());
        }
        y += rowHeight + kGap * 2;
    }

    // y ends with the last section's 32 px trailing gap; taking off kGap and adding kMargin leaves
    // 36 px below the last row.
    QImage sheet(kSheetWidth, y + kMargin - kGap, QImage::Format_RGB32);
    sheet.fill(kSheetColour);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(kLabelColour));
    QFont headingFace = titleFace;
    headingFace.setPixelSize(18);
    for (const auto& [heading, top] : headings) {
        painter.setFont(headingFace);
        painter.drawText(QPoint(kMargin, top + title.ascent()), "skin/" + heading);
    }
    // Blocks are painted after all the headings; the two never overlap, because each heading's
    // height was taken out of y before its blocks were placed.
    for (const Placed& item : placed) {
        paintBlock(painter, item.block, item.at, titleFace, noteFace);
    }
    return sheet;
}
