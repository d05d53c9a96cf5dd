/*
 * Draws a static label or link over its parent's background. paintEvent renders into an off-screen
 * image, places the first frame of the optional image strip at one edge, then DrawContent lays out
 * the text in the remaining width. Style bits become Qt alignment, elision and single-line flags.
 * Multi-line text is wrapped character by character by measured advance, honouring explicit
 * newlines, and the control grows taller when the lines need it. HoverTracking sets the hover flag
 * that picks the hover colour and repaints on each change.
 */
#include "CStaticEx.h"

#include "SkinFont.h"
#include "SkinnedSurface.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The image keeps this distance from its edge, and twice that from the text.
constexpr int kImageMargin = 3;
constexpr int kNormalWeight = 400;

// Ten CJK characters and the string's terminating NUL, the way the line metrics were
// always taken: the average over the eleven is the narrowest width worth drawing in.
const QString& metricsProbe() {
    static const QString probe = QStringLiteral("测试用汉字来获取宽度") + QChar(u'\0');
    return probe;
}

struct TextFormat {
    int flags;
    bool singleLine;
    Qt::TextElideMode elide;
};

// Centre wins over right. Either ellipsis forces one line, the end ellipsis eliding at the right
// and the path ellipsis in the middle. SS_CENTERIMAGE also forces one line, keeping the horizontal
// alignment while centring vertically.
TextFormat formatFor(int style) {
    TextFormat format{Qt::AlignLeft | Qt::AlignTop, false, Qt::ElideNone};
    if (style & CStaticEx::SS_CENTER) {
        format.flags = Qt::AlignHCenter | Qt::AlignVCenter;
    } else if (style & CStaticEx::SS_RIGHT) {
        format.flags = Qt::AlignRight | Qt::AlignTop;
    }
    if (style & CStaticEx::SS_ENDELLIPSIS) {
        format.singleLine = true;
        format.elide = Qt::ElideRight;
    } else if (style & CStaticEx::SS_PATHELLIPSIS) {
        format.singleLine = true;
        format.elide = Qt::ElideMiddle;
    }
    if (style & CStaticEx::SS_CENTERIMAGE) {
        format.singleLine = true;
        format.flags = (format.flags & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    }
    // A single line ignores word breaks.
    format.flags |= format.singleLine ? Qt::TextSingleLine : Qt::TextWordWrap;
    return format;
}

}  // namespace

CStaticEx::CStaticEx(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::ArrowCursor);
}

void CStaticEx::SetText(const QString& text) {
    m_text = text;
    repaint();
}

void CStaticEx::SetHoverColour(QRgb colour) {
    m_hoverColour = colour;
    // Without this flag the hover colour is never drawn, even while hovered.
    m_useHoverColour = 1;
}

void CStaticEx::SetLink(bool link, bool underline) {
    m_link = link;
    m_underline = underline;
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool CStaticEx::SetImage(const QImage& image, bool imageRight, unsigned frameCount) {
    m_imageRight = imageRight;
    // The side is stored before this check, so a failed call still moves an image set earlier.
    if (image.isNull() || frameCount == 0) {
        return false;
    }
    const int frames = static_cast<int>(frameCount);
    m_images = ImageList(image, frames);
    // Each frame's width, truncated: a 62-pixel strip of 3 frames gives 20, and the leftover
    // columns are never shown.
    m_imageWidth = image.width() / frames;
    m_imageHeight = image.height();
    return true;
}

QFont CStaticEx::textFont() const {
    // A cached font wins; otherwise a weight of −1 means 400.
    return m_font.value_or(SkinFont(m_weight == -1 ? kNormalWeight : m_weight, m_underline != 0));
}

int CStaticEx::SingleLineWidth(const QString& text) const {
    // Measured on an image, as the text is drawn, so that a width found enough is enough there.
    static const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetricsF metrics(textFont(), &device);
    // The image's width plus its margin on both sides, only when an image is set; the text advance
    // is rounded up so the sum never falls short.
    const int image = m_images.isEmpty() ? 0 : m_imageWidth + 2 * kImageMargin;
    return image + static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
}

void CStaticEx::DrawContent(QPainter& painter) {
    QRect textRect = rect();
    if (!m_images.isEmpty()) {
        const int reserved = m_imageWidth + 2 * kImageMargin;
        if (m_imageRight) {
            textRect.setRight(textRect.right() - reserved);
        } else {
            textRect.setLeft(textRect.left() + reserved);
        }
    }
    const TextFormat format = formatFor(m_style);
    painter.setPen(QColor::fromRgb(m_useHoverColour && m_hover ? m_hoverColour : m_textColour));
    if (!m_font) {
        // Once cached, textFont() and SingleLineWidth use this font too.
        m_font = textFont();
    }
    painter.setFont(*m_font);

    // Whole pixels for the line box, as the measuring always gave; fractional advances for
    // fitting, so a line judged to fit is never wrapped again when drawn.
    const QFontMetrics box(*m_font, painter.device());
    const QFontMetricsF metrics(*m_font, painter.device());
    const int lineHeight = box.height();
    // The average width of the probe's characters in whole pixels; a text area narrower than that
    // draws no text and skips the growth below.
    const int minWidth = box.horizontalAdvance(metricsProbe()) / static_cast<int>(metricsProbe().size());
    if (textRect.width() < minWidth) {
        return;
    }
    QRect lineRect(textRect.left(), textRect.top(), textRect.width(), lineHeight);
    int lines = 1;
    if (format.singleLine) {
        const QString shown = format.elide == Qt::ElideNone
                                  ? m_text
                                  : metrics.elidedText(m_text, format.elide, lineRect.width());
        painter.drawText(lineRect, format.flags, shown);
    } else {
        QString line;
        const auto breakLine = [&] {
            painter.drawText(lineRect, format.flags, line);
            lineRect.translate(0, lineHeight + m_lineSpacing);
            line.clear();
            ++lines;
        };
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
            if (c == u'\r') {
                continue;
            }
            if (c == u'\n') {
                breakLine();
                continue;
            }
            // A surrogate pair is one character; splitting it would draw two broken halves.
            const qsizetype length = c.isHighSurrogate() && i + 1 < m_text.size() ? 2 : 1;
            const QString character = m_text.mid(i, length);
            i += length - 1;
            line += character;
            // When a character makes the line too wide, it is removed, the line so far is drawn,
            // and the character starts the next line. A character wider than the area ends up
            // alone on its line, after an empty one if it came first.
            if (metrics.horizontalAdvance(line) > textRect.width()) {
                line.chop(length);
                breakLine();
                line = character;
            }
        }
        painter.drawText(lineRect, format.flags, line);
    }

    // The height of all the lines with spacing between them: 3 lines of 16 with spacing 3 need 16
    // + 19×2 = 54. The control only grows here, never shrinks.
    const int needed = lineHeight + (lineHeight + m_lineSpacing) * (lines - 1);
    if (height() < needed) {
        resize(width(), needed);
    }
}

void CStaticEx::paintEvent(QPaintEvent*) {
    QImage buffer(size(), QImage::Format_RGB32);
    QPainter painter(&buffer);
    FillWithParentBackground(*this, painter);
    if (!m_images.isEmpty()) {
        // The image is centred vertically and kept kImageMargin from its edge; only frame 0 is
        // drawn.
        const int x = m_imageRight ? width() - m_imageWidth - kImageMargin : kImageMargin;
        const int y = (height() - m_imageHeight) / 2;
        m_images.draw(painter, 0, QRect(x, y, m_imageWidth, m_imageHeight));
    }
    DrawContent(painter);
    painter.end();
    QPainter(this).drawImage(0, 0, buffer);
}

void CStaticEx::enterEvent(QEnterEvent* event) {
    m_hoverTracking.entered();
    QWidget::enterEvent(event);
}

void CStaticEx::leaveEvent(QEvent* event) {
    m_hoverTracking.left();
    QWidget::leaveEvent(event);
}

void CStaticEx::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only when the left button is released inside the control, wherever it was
    // pressed.
    if (m_link && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}
