/*
 * Paints a button from a four-frame ImageList. currentFrame picks the frame from the enabled,
 * pressed and hover state, and the frame is drawn into an off-screen image over the parent's
 * background, with centred text on top. SetImage cuts the strip into frames, can resize to one
 * frame, and can set a mask from frame 0. Enter and leave events are passed to m_hoverTracking,
 * which was given references to m_tracking and m_hover.
 */
#include "CBtnEx.h"

#include "SkinFont.h"
#include "SkinnedSurface.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The system's grey text colour for disabled controls.
constexpr QRgb kGrayText = 0x6D6D6D;

// The image's rectangle less every pixel of `colour`, row by row in runs.
QRegion regionWithoutColour(const QImage& image, QRgb colour) {
    QRegion region;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            // Compares RGB only; alpha is ignored on both sides.
            if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && (line[x] & 0xFFFFFF) != (colour & 0xFFFFFF)) {
                ++x;
            }
            // Each run becomes a one-pixel-high rectangle. In a 10-pixel row with the colour at x
            // 4 and 5, that gives x 0–3 and x 6–9.
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

}  // namespace

CBtnEx::CBtnEx(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::ArrowCursor);
}

bool CBtnEx::SetImage(const QImage& image, bool resizeToImage, bool shapeFromImage) {
    // Replaces any earlier frames; the strip is split into four frames.
    m_images = ImageList(image, 4);
    if (resizeToImage && !m_images.isEmpty()) {
        resize(m_images.frameSize());
    }
    // Taken after any resize, so it is the geometry at the time of this image.
    m_rect = geometry();
    if (shapeFromImage && !m_images.isEmpty()) {
        // Filled black first, so that pixels the frame leaves unpainted fall outside the mask.
        QImage shape(size(), QImage::Format_RGB32);
        shape.fill(Qt::black);
        QPainter painter(&shape);
        m_images.draw(painter, kNormal, shape.rect());
        painter.end();
        // Black, including the masked-out key colour, is outside the button.
        setMask(regionWithoutColour(shape, qRgb(0, 0, 0)));
    }
    return true;
}

void CBtnEx::SetText(const QString& text) {
    m_text = text;
    update();
}

void CBtnEx::SetToolTip(const QString& text) {
    m_tipText = text;
    m_hasTip = 1;
    setToolTip(text);
}

void CBtnEx::ResetTracking() {
    // Clears only the tracking flag; m_hover keeps its value until the tracker changes it.
    m_tracking = 0;
}

int CBtnEx::currentFrame() const {
    if (!isEnabled()) {
        return kDisabled;
    }
    // m_pressed records a left press seen here, which shows the pressed frame even when isDown is
    // false.
    if (isDown() || m_pressed) {
        return kPressed;
    }
    return m_hover ? kHover : kNormal;
}

void CBtnEx::paintEvent(QPaintEvent*) {
    const int frame = currentFrame();
    // Drawing off-screen and copying once means the background, frame and text appear together.
    QImage buffer(size(), QImage::Format_RGB32);
    QPainter painter(&buffer);
    FillWithParentBackground(*this, painter);
    // A frame index beyond the frames the strip holds draws no image, only the background and the
    // text.
    if (frame < m_images.count()) {
        m_images.draw(painter, frame, buffer.rect());
    }
    if (!m_text.isEmpty()) {
        painter.setPen(QColor::fromRgb(frame == kDisabled ? kGrayText : m_textColour));
        painter.setFont(SkinFont());
        painter.drawText(buffer.rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }
    painter.end();
    QPainter(this).drawImage(0, 0, buffer);
}

void CBtnEx::enterEvent(QEnterEvent* event) {
    m_hoverTracking.entered();
    QAbstractButton::enterEvent(event);
}

void CBtnEx::leaveEvent(QEvent* event) {
    m_hoverTracking.left();
    QAbstractButton::leaveEvent(event);
}

void CBtnEx::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = 1;
    }
    QAbstractButton::mousePressEvent(event);
}

void CBtnEx::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = 0;
    }
    QAbstractButton::mouseReleaseEvent(event);
}
