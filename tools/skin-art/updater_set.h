#pragma once

#include "Artwork.h"

#include <QList>

// Every picture the updater loads from ":/skin", by resource id.
QList<Artwork> updaterArtwork();
