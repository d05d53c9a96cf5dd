#pragma once

#include "Artwork.h"

#include <QImage>
#include <QList>

// The application icon with true alpha: it becomes the window and tray icon directly and
// never passes through the key-colour rule.
QImage applicationIcon(int size);
// Every rendering of the icon a set carries: 256 px as "128", smaller ones as "128-<size>".
QList<Artwork> applicationIconArtwork();

// Alpha is all or nothing, so the star reads the same as an icon and after the key rule.
QImage favouritesStar(int size);
