#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// The package and its signature on disk: written only into a file this updater made itself,
// and read back once, so that what is checked is what is used.

// Replaces whatever is at `path` with a new, empty file only the player can read and write, and
// opens it for writing in `file`. A link found there is removed, never followed. False when the
// old entry cannot be removed (a folder, say) or the file cannot be made.
bool CreatePackageFile(const QString& path, QFile& file);

// The bytes of the regular file at `path`, read in one go; nothing when it is missing, a link,
// no regular file, larger than `limit` bytes, or cannot be read whole.
std::optional<QByteArray> ReadPackageFile(const QString& path, qint64 limit);
