#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <initializer_list>
#include <string_view>
#include <vector>

// Caption and link glyphs as hand-placed pixels. At ten pixels a painter's antialiasing
// would be cut to a ragged edge by the key colour; pixels placed on purpose stay crisp.
class Glyph {
public:
    Glyph(int width, int height);
    // '#' marks an ink pixel, anything else is empty.
    Glyph(std::initializer_list<std::string_view> rows);

    void set(int x, int y, bool ink);

    // Centred in the area, rounding towards the top left when the spare room is odd.
    void stamp(QImage& image, const QRect& area, QRgb colour) const;

private:
    bool ink(int x, int y) const;

    int m_width;
    int m_height;
    std::vector<bool> m_ink;
};

// Odd sizes meet in one pixel; even ones in a two-by-two knot that reads as a blot.
Glyph crossGlyph(int size);
Glyph maximiseGlyph();
Glyph restoreGlyph();
Glyph minimiseGlyph();
Glyph eyeGlyph();
Glyph soundOnGlyph();
Glyph soundMutedGlyph();
Glyph addAccountGlyph();
