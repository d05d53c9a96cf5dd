/*
 * Glyph holds a width-by-height grid of on and off pixels in row-major order. A glyph is built
 * from rows of '#' text or set pixel by pixel, and stamp() copies its ink pixels into an image
 * centred on a rectangle. Reads and writes outside the grid are ignored, and the named functions
 * return the fixed patterns the skin uses.
 */
#include "glyphs.h"

#include <algorithm>

Glyph::Glyph(int width, int height)
    : m_width(width), m_height(height), m_ink(static_cast<size_t>(width * height), false) {}

// The width is the longest row, so shorter rows are padded with empty pixels on the right; the
// height is the number of rows.
Glyph::Glyph(std::initializer_list<std::string_view> rows)
    : Glyph(static_cast<int>(
                std::max_element(rows.begin(), rows.end(),
                                 [](std::string_view a, std::string_view b) { return a.size() < b.size(); })
                    ->size()),
            static_cast<int>(rows.size())) {
    int y = 0;
    for (std::string_view row : rows) {
        for (size_t x = 0; x < row.size(); ++x) {
            set(static_cast<int>(x), y, row[x] == '#');
        }
        ++y;
    }
}

bool Glyph::ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return false;
    }
    // The index is y times the width plus x, so the pixel (2,1) in a 9-wide glyph is entry 11.
    return m_ink[static_cast<size_t>(y * m_width + x)];
}

void Glyph::set(int x, int y, bool ink) {
    // Out-of-range pixels are skipped without notice, which lets callers draw shapes that run past
    // the edge.
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
        m_ink[static_cast<size_t>(y * m_width + x)] = ink;
    }
}

void Glyph::stamp(QImage& image, const QRect& area, QRgb colour) const {
    // Any spare room is halved with integer division: a 9-wide glyph in a 20-wide area starts at
    // the area's left edge plus 5.
    const int left = area.left() + (area.width() - m_width) / 2;
    const int top = area.top() + (area.height() - m_height) / 2;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // Empty pixels are not written, so whatever lies under the glyph shows through.
            if (ink(x, y)) {
                image.setPixel(left + x, top + y, colour);
            }
        }
    }
}

Glyph crossGlyph(int size) {
    Glyph glyph(size, size);
    // The two diagonals run from the top corners. With a size of 7 both pass through (3,3); with a
    // size of 6 they cross between (2,2) and (3,3).
    for (int i = 0; i < size; ++i) {
        glyph.set(i, i, true);
        glyph.set(size - 1 - i, i, true);
    }
    return glyph;
}

// Patterns stay one row to a line, so they can be read and edited as pictures.
// clang-format off

Glyph maximiseGlyph() {
    // A 9x9 outline square.
    return {
        "#########",
        "#.......#",
        "#.......#",
        "#.......#",
        "#.......#",
        "#.......#",
        "#.......#",
        "#.......#",
        "#########",
    };
}

Glyph restoreGlyph() {
    // Two 7x7 outlines offset by two pixels, with the back one drawn only where the front one
    // leaves it visible.
    return {
        "..#######",
        "..#.....#",
        "#######.#",
        "#.....#.#",
        "#.....#.#",
        "#.....#.#",
        "#.....###",
        "#.....#..",
        "#######..",
    };
}

// A single 9x1 row; stamp() centres it vertically in the button.
Glyph minimiseGlyph() { return {"#########"}; }

Glyph eyeGlyph() {
    return {
        ".....#####.....",
        "...##.....##...",
        ".##...###...##.",
        "#....#####....#",
        ".##...###...##.",
        "...##.....##...",
        ".....#####.....",
    };
}

Glyph soundOnGlyph() {
    // A filled speaker on the left, with two arcs of waves at its right.
    return {
        ".....#....#..",
        "....##.....#.",
        "...###..#...#",
        "######...#..#",
        "######...#..#",
        "######...#..#",
        "######...#..#",
        "...###..#...#",
        "....##.....#.",
        ".....#....#..",
    };
}

Glyph soundMutedGlyph() {
    // The cross sits where the waves would be: a slash through a ten-pixel speaker breaks
    // it into crumbs, while the speaker kept whole still says "sound" at a glance.
    return {
        ".....#.......",
        "....##.......",
        "...###.......",
        "######..#...#",
        "######...#.#.",
        "######....#..",
        "######...#.#.",
        "...###..#...#",
        "....##.......",
        ".....#.......",
    };
}

Glyph addAccountGlyph() {
    // A 16x16 pattern with a blank border row at top and bottom: a head and shoulders at the left
    // and a plus sign at the lower right.
    return {
        "................",
        "...####.........",
        "..######........",
        "..######........",
        "..######........",
        "..######........",
        "...####.........",
        "................",
        "..######....##..",
        ".########...##..",
        ".########.######",
        ".########.######",
        ".########...##..",
        ".########...##..",
        ".########.......",
        "................",
    };
}

// clang-format on
