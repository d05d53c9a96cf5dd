/*
 * Builds the list of pictures the launcher loads: the application icon pictures first, then one
 * entry per resource id, each pairing a generated image with a third member. Panels come from
 * framedPanel with one of the PanelLook presets, and buttons and tabs come from the strip helpers.
 * main.cpp writes each entry as "<id>.png" in the skin's launcher folder.
 */
#include "launcher_set.h"

#include "buttons.h"
#include "emblem.h"
#include "glyphs.h"
#include "palette.h"
#include "panels.h"

QList<Artwork> launcherArtwork() {
    // Caption buttons are 29 wide so that minimise, maximise and close fill the 87 pixels
    // the main window leaves right of button 1001.
    const QSize captionButton(29, 27);
    // Same height as the caption buttons, so the eye and sound buttons line up with them in one
    // row.
    const QSize squareButton(27, 27);
    // Only the body's top colour changes, so this body grades from the notice body colour down to
    // the dialog body colour, which bodyBottom still holds.
    PanelLook addAccountLook = dialogLook();
    addAccountLook.bodyTop = palette::kNoticeBodyTop;

    // The third member is left empty for panels and single pictures, and is filled with
    // buttonFrames, tabFrames or boxFrames for strips.
    QList<Artwork> artwork = applicationIconArtwork();
    artwork += {
        {"131", framedPanel({64, 96}, dialogLook()), {}},
        {"132", glyphButtonStrip(captionButton, crossGlyph(9), captionCloseLook()), buttonFrames()},
        {"133", pushButtonStrip({80, 30}), buttonFrames()},
        {"134", framedPanel({64, 96}, mainWindowLook()), {}},
        {"135", glyphButtonStrip(captionButton, maximiseGlyph(), captionLook()), buttonFrames()},
        {"136", glyphButtonStrip(captionButton, minimiseGlyph(), captionLook()), buttonFrames()},
        {"137", glyphButtonStrip(captionButton, restoreGlyph(), captionLook()), buttonFrames()},
        {"138", glyphButtonStrip(squareButton, eyeGlyph(), captionLook()), buttonFrames()},
        {"139", captionTextButtonStrip({44, 28}), buttonFrames()},
        {"140", tabStrip({189, 22}), tabFrames()},
        {"141", tabCloseStrip({13, 13}), boxFrames()},
        {"142", linkIcon({16, 16}), {}},
        {"143", framedPanel({250, 190}, noticeLook()), {}},
        {"144", glyphButtonStrip({16, 16}, crossGlyph(7), noticeCloseLook()), buttonFrames()},
        {"145", pictureCloseStrip({20, 20}), buttonFrames()},
        {"146", framedPanel({320, 240}, noticeLook()), {}},
        {"147", framedPanel({250, 170}, noticeLook()), {}},
        {"148", glyphButtonStrip(squareButton, soundMutedGlyph(), captionLook()), buttonFrames()},
        {"149", glyphButtonStrip(squareButton, soundOnGlyph(), captionLook()), buttonFrames()},
        {"155", favouritesStar(32), {}},
        {"162", framedPanel({280, 140}, addAccountLook), {}},
    };
    return artwork;
}
