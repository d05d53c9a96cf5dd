#pragma once

#include "Artwork.h"

#include <QImage>
#include <QList>
#include <QString>

struct SheetSection {
    QString title;
    QList<Artwork> artwork;
};

// Every picture on a checkerboard with the key colour see-through, each frame on its own
// and named, small ones enlarged with square pixels: the page to look at before committing.
QImage contactSheet(const QList<SheetSection>& sections);
