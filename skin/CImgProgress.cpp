#include "CImgProgress.h"

#include "SkinImage.h"
#include "SkinnedSurface.h"

#include <QPainter>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Draws `source` of `image` at `target` unscaled — or nothing when the source is empty or
// reaches outside the image, as the transparent blit it replaces refused such requests. With
// fillLength's refusal this is all that keeps an unclamped fill length from reading outside
// the fill image; the length itself is deliberately not clamped to the bar.
void blitPart(QPainter& painter, const QPoint& target, const QImage& image, const QRect& source) {
    if (source.isEmpty() || !image.rect().contains(source)) {
        return;
    }
    painter.drawImage(target, image, source);
}

// pos × width / (hi − lo), truncated; none when that is no int at all (an empty range, or a
// quotient beyond int), where the truncation would be undefined.
std::optional<int> fillLength(int pos, int width, int lo, int hi) {
    const double length = std::trunc(double(pos) * width / (double(hi) - lo));
    if (!std::isfinite(length) || length < std::numeric_limits<int>::min() ||
        length > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(length);
}

}  // namespace

CImgProgress::CImgProgress(QWidget* parent) : QWidget(parent) {}

bool CImgProgress::SetImages(const QImage& background, const QImage& fill) {
    m_bgImage = WithKeyTransparent(background);
    m_fillImage = WithKeyTransparent(fill);
    resize(background.size());
    const int bw = background.width();
    const int bh = background.height();
    const int left = (bw - fill.width()) / 2;
    const int top = (bh - fill.height()) / 2;
    // Each edge is added to its earlier value; adjusting the inclusive right and bottom by
    // the exclusive ones works because both start one below zero.
    m_outerRect.adjust(0, 0, bw, bh);
    m_innerRect.adjust(left, top, left + fill.width(), top + fill.height());
    update();
    return true;
}

void CImgProgress::SetRange(int lo, int hi) {
    m_lo = lo;
    m_hi = hi;
    coercePos();
    update();
}

int CImgProgress::SetPos(int pos) {
    const int previous = m_pos;
    m_pos = pos;
    coercePos();
    update();
    return previous;
}

void CImgProgress::GetRange(int& lo, int& hi) const {
    lo = m_lo;
    hi = m_hi;
}

void CImgProgress::coercePos() {
    if (m_pos < m_lo) {
        m_pos = m_lo;
    }
    if (m_pos > m_hi) {
        m_pos = m_hi;
    }
}

void CImgProgress::paintEvent(QPaintEvent*) {
    // Nothing to draw before the images are set; the parent shows through.
    if (m_outerRect.isEmpty()) {
        return;
    }
    QImage buffer(m_outerRect.size(), QImage::Format_RGB32);
    QPainter painter(&buffer);
    FillWithParentBackground(*this, painter);
    blitPart(painter, QPoint(0, 0), m_bgImage, QRect(QPoint(0, 0), m_outerRect.size()));

    const int iw = m_innerRect.width();
    const int ih = m_innerRect.height();
    if (const std::optional<int> n = fillLength(m_pos, iw, m_lo, m_hi)) {
        const int a = *n / 2;
        // The fill's left end grows rightwards and its right end follows it, meeting in the middle.
        blitPart(painter, m_innerRect.topLeft(), m_fillImage, QRect(0, 0, a, ih));
        blitPart(painter, m_innerRect.topLeft() + QPoint(a, 0), m_fillImage,
                 QRect(iw - (*n - a), 0, *n - a, ih));
    }
    painter.end();
    QPainter(this).drawImage(0, 0, buffer);
}
