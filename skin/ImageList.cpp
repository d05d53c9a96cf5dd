/*
 * Cuts a horizontal strip into equal frames with the key colour made transparent, and draws one
 * frame scaled into a target rectangle.
 */
#include "ImageList.h"

#include "SkinImage.h"

#include <QPainter>

ImageList::ImageList(const QImage& strip, int frameCount) {
    // A null strip, no frames or frames under one pixel wide leave the list empty, so draw() draws
    // nothing.
    if (strip.isNull() || frameCount <= 0 || strip.width() / frameCount == 0) {
        return;
    }
    m_frameSize = QSize(strip.width() / frameCount, strip.height());
    const QImage masked = WithKeyTransparent(strip);
    for (int i = 0; i < frameCount; ++i) {
        m_frames.append(masked.copy(i * m_frameSize.width(), 0, m_frameSize.width(), m_frameSize.height()));
    }
}

void ImageList::draw(QPainter& painter, int index, const QRect& target) const {
    if (index < 0 || index >= count()) {
        return;
    }
    // The frame is scaled with nearest-pixel sampling, and the painter's own hint is restored
    // afterwards.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, m_frames.at(index));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
