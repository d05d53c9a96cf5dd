/*
 * Paints the skin's button, tab and close-box strips. Each frame is drawn on a key-colour canvas
 * for one face, and frames() paints the faces in the order of a face array and joins them side by
 * side with strip(). The face arrays set the frame order of each strip and must stay in step with
 * the name lists that buttonFrames, tabFrames and boxFrames return. The look structs carry the
 * colours that differ between callers.
 */
#include "buttons.h"

#include "palette.h"
#include "pixels.h"

#include <QList>

namespace {

// Selected is used only by tabs, and Disabled appears only in the four-frame button order.
enum class Face { Normal, Hover, Pressed, Disabled, Selected };

// Each array is the painting order for one kind of strip; reordering one without its name list
// would put the wrong name on a frame.
constexpr Face kButtonFaces[] = {Face::Normal, Face::Hover, Face::Pressed, Face::Disabled};
constexpr Face kBoxFaces[] = {Face::Normal, Face::Hover, Face::Pressed};
constexpr Face kTabFaces[] = {Face::Normal, Face::Hover, Face::Selected};

// Hover backdrops keep a pixel of air so neighbouring caption buttons never merge.
constexpr int kBackdropInset = 1;
constexpr int kBackdropRadius = 3;

// Normal and Disabled leave the key colour under the glyph. Hover and Pressed first paint a
// rounded backdrop inset on every side, so a 20x20 frame gets an 18x18 backdrop from (1,1), and
// then stamp the glyph over it.
QImage glyphButtonFrame(QSize size, Face face, const Glyph& glyph, const GlyphButtonLook& look) {
    QImage frame = keyCanvas(size);
    const QRect area(QPoint(0, 0), size);
    if (face == Face::Hover || face == Face::Pressed) {
        const QRgb backdrop = face == Face::Hover ? look.hover : look.pressed;
        paintBox(frame, area.adjusted(kBackdropInset, kBackdropInset, -kBackdropInset, -kBackdropInset),
                 kBackdropRadius, Corners::All, {backdrop, backdrop, backdrop});
    }
    // Only kButtonFaces reaches this function, so Selected never occurs here; Hover and Pressed
    // share the ink meant for the backdrop.
    const QRgb ink = face == Face::Normal     ? look.glyph
                     : face == Face::Disabled ? look.glyphDisabled
                                              : look.glyphOnBackdrop;
    glyph.stamp(frame, area, ink);
    return frame;
}

// Normal and Selected leave the switch and take the plain look after it, so every enumerator is
// handled and a look is always returned.
BoxLook pushButtonLook(Face face) {
    switch (face) {
        case Face::Hover:
            return {palette::kButtonHoverBorder, palette::kButtonTop, palette::kButtonHoverBottom};
        case Face::Pressed:
            // The top of a pressed button is its pressed fill mixed with the pressed border by
            // 0.12, which gives the face a slight edge at the top.
            return {palette::kButtonPressedBorder,
                    mix(palette::kButtonPressed, palette::kButtonPressedBorder, 0.12),
                    palette::kButtonPressed};
        case Face::Disabled:
            return {palette::kButtonDisabledBorder, palette::kButtonDisabled, palette::kButtonDisabled};
        case Face::Normal:
        case Face::Selected:
            break;
    }
    return {palette::kButtonBorder, palette::kButtonTop, palette::kButtonBottom};
}

QImage tabFrame(QSize size, Face face) {
    QImage frame = keyCanvas(size);
    const QRect area(QPoint(0, 0), size);
    constexpr int kRadius = 3;
    const bool selected = face == Face::Selected;
    const QRgb fill = face == Face::Hover ? palette::kTabHover
                      : selected          ? palette::kTabSelected
                                          : palette::kTabNormal;
    // A selected tab has no bottom line so it flows into the page below it.
    paintBox(
        frame, area, kRadius, Corners::Top,
        {palette::kTabBorder, selected ? fill : mix(fill, palette::kTabSelected, 0.35), fill, !selected});
    // A selected tab gets two gold rows at y 1 and 2, and the others one sheen row at y 1. Pixels
    // are set only inside the rounded top and off its edge, so the border and the corners stay
    // untouched.
    const int accentRows = selected ? 2 : 1;
    const QRgb accent = selected ? palette::kGold : palette::kTabSheen;
    for (int y = 1; y <= accentRows; ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (insideRounded(area, kRadius, Corners::Top, {x, y}) &&
                !onRoundedEdge(area, kRadius, Corners::Top, {x, y}, !selected)) {
                frame.setPixel(x, y, accent);
            }
        }
    }
    return frame;
}

QImage tabCloseFrame(QSize size, Face face) {
    QImage frame = keyCanvas(size);
    const QRect area(QPoint(0, 0), size);
    // Only Hover and Pressed get the close colours; Normal takes the dialog's border and body
    // colours.
    const BoxLook look =
        face == Face::Hover ? BoxLook{palette::kCloseBoxBorder, palette::kCloseHover, palette::kCloseHover}
        : face == Face::Pressed
            ? BoxLook{palette::kCloseBoxBorder, palette::kClosePressed, palette::kClosePressed}
            : BoxLook{palette::kDialogBorder, palette::kDialogBody, palette::kDialogBody};
    paintBox(frame, area, 2, Corners::All, look);
    // The cross is six pixels narrower than the frame: a 16-pixel frame gets a 10-pixel cross.
    crossGlyph(size.width() - 6)
        .stamp(frame, area, face == Face::Normal ? palette::kGlyphDark : palette::kGlyph);
    return frame;
}

QImage pictureCloseFrame(QSize size, Face face) {
    QImage frame = keyCanvas(size);
    const QRect area(QPoint(0, 0), size);
    const QRgb fill = face == Face::Hover      ? palette::kCloseHover
                      : face == Face::Pressed  ? palette::kClosePressed
                      : face == Face::Disabled ? palette::kPictureCloseDisabled
                                               : palette::kPictureClose;
    // The rim keeps the button visible on a dark picture as well as on a light one.
    const QRgb rim =
        face == Face::Normal ? mix(fill, palette::kGlyph, 0.3) : mix(fill, palette::kPictureClose, 0.25);
    // Normal takes its rim from the glyph colour and the other faces from the normal fill, each
    // mixed into the face's own fill.
    paintBox(frame, area, 4, Corners::All, {rim, fill, fill});
    // The cross is a fixed 7 pixels whatever the frame size, and it always uses the light glyph
    // colour.
    crossGlyph(7).stamp(frame, area, palette::kGlyph);
    return frame;
}

// N is deduced from the array, so each strip gets exactly as many frames as its face list has
// entries.
template <typename Paint, size_t N>
QImage frames(const Face (&faces)[N], Paint paint) {
    QList<QImage> images;
    for (Face face : faces) {
        images.append(paint(face));
    }
    return strip(images);
}

}  // namespace

// A function-local static, built once and returned by reference on every call.
const QStringList& buttonFrames() {
    static const QStringList names = {"normal", "hover", "pressed", "disabled"};
    return names;
}

const QStringList& tabFrames() {
    static const QStringList names = {"normal", "hover", "selected"};
    return names;
}

const QStringList& boxFrames() {
    static const QStringList names = {"normal", "hover", "pressed"};
    return names;
}

// The fields are in declaration order: glyph, glyph on backdrop, disabled glyph, hover backdrop,
// pressed backdrop.
GlyphButtonLook captionLook() {
    return {palette::kGlyph, palette::kGlyph, palette::kGlyphDisabled, palette::kGlyphHover,
            palette::kGlyphPressed};
}

GlyphButtonLook captionCloseLook() {
    return {palette::kGlyph, palette::kGlyph, palette::kGlyphDisabled, palette::kCloseHover,
            palette::kClosePressed};
}

// Uses a dark glyph while idle and the light glyph over its backdrops.
GlyphButtonLook noticeCloseLook() {
    return {palette::kGlyphDark, palette::kGlyph, palette::kGlyphDarkDisabled, palette::kCloseHover,
            palette::kClosePressed};
}

QImage glyphButtonStrip(QSize frame, const Glyph& glyph, const GlyphButtonLook& look) {
    return frames(kButtonFaces, [&](Face face) { return glyphButtonFrame(frame, face, glyph, look); });
}

QImage captionTextButtonStrip(QSize frame) {
    // A 0x0 glyph has no pixels, so this strip holds only the hover and pressed backdrops, and its
    // normal and disabled frames are key colour alone.
    return glyphButtonStrip(frame, Glyph(0, 0), captionLook());
}

QImage pushButtonStrip(QSize frame) {
    return frames(kButtonFaces, [&](Face face) {
        QImage image = keyCanvas(frame);
        paintBox(image, QRect(QPoint(0, 0), frame), 3, Corners::All, pushButtonLook(face));
        return image;
    });
}

QImage pictureCloseStrip(QSize frame) {
    return frames(kButtonFaces, [&](Face face) { return pictureCloseFrame(frame, face); });
}

QImage tabStrip(QSize frame) {
    return frames(kTabFaces, [&](Face face) { return tabFrame(frame, face); });
}

// Close boxes use the three box faces, so this strip has no disabled frame.
QImage tabCloseStrip(QSize frame) {
    return frames(kBoxFaces, [&](Face face) { return tabCloseFrame(frame, face); });
}

// A single picture, not a strip: the account glyph in gold, centred on a key-colour canvas.
QImage linkIcon(QSize size) {
    QImage image = keyCanvas(size);
    addAccountGlyph().stamp(image, QRect(QPoint(0, 0), size), palette::kGold);
    return image;
}
