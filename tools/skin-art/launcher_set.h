#pragma once

#include "Artwork.h"

#include <QList>

// Every picture the launcher loads from ":/skin", by resource id.
QList<Artwork> launcherArtwork();
