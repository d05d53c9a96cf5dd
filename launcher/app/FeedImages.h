#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Whether the file at `path` decodes as an image. Decoding takes Qt's GUI module, which the
// launcher core does not link: the window layer that shows the images hands in its own check.
using DecodesAsImage = std::function<bool(const QString& path)>;

// Where the feeds' images are kept: $XDG_CACHE_HOME/Vantor/FeedImages; empty when the user has
// no cache folder.
QString FeedImageFolder();

// The local copy of a feed's image, named after the last part of its address. A copy once
// stored is used without asking again. Otherwise the image is fetched, and stored only when it
// came as a 200 answer, whole, and `decodes` takes it: anything else leaves no file, and the
// next start asks again. Empty when there is no copy.
QString StoredFeedImage(const QByteArray& imageAddress, const DecodesAsImage& decodes);
