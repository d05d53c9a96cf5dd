#pragma once

#include "glyphs.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QStringList>

// Frame orders as the windows cut the strips.
const QStringList& buttonFrames();
const QStringList& tabFrames();
const QStringList& boxFrames();

struct GlyphButtonLook {
    QRgb glyph;  // over the key colour, so whatever lies beneath shows around it
    QRgb glyphOnBackdrop;
    QRgb glyphDisabled;
    QRgb hover;
    QRgb pressed;
};

GlyphButtonLook captionLook();
GlyphButtonLook captionCloseLook();
GlyphButtonLook noticeCloseLook();

QImage glyphButtonStrip(QSize frame, const Glyph& glyph, const GlyphButtonLook& look);
QImage captionTextButtonStrip(QSize frame);
QImage pushButtonStrip(QSize frame);
QImage pictureCloseStrip(QSize frame);
QImage tabStrip(QSize frame);
QImage tabCloseStrip(QSize frame);
QImage linkIcon(QSize size);
