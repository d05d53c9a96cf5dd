/*
 * Builds the updater's pictures: the dialog panel as id 2, the application icon pictures, then the
 * progress trough, close button strip and fill as ids 130 to 132.
 */
#include "updater_set.h"

#include "buttons.h"
#include "emblem.h"
#include "glyphs.h"
#include "panels.h"

QList<Artwork> updaterArtwork() {
    QList<Artwork> artwork = {{"2", framedPanel({30, 51}, dialogLook()), {}}};
    artwork += applicationIconArtwork();
    artwork += {
        {"130", progressTrough({390, 21}), {}},
        {"131", glyphButtonStrip({33, 28}, crossGlyph(9), captionCloseLook()), buttonFrames()},
        {"132", progressFill({390, 21}), {}},
    };
    return artwork;
}
