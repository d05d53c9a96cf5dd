#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// One PNG of a skin set: its resource id (the file name without ".png") and the names of the
// frames laid side by side in it, left to right; no names for a single picture.
struct Artwork {
    QString id;
    QImage image;
    QStringList frames;
};
