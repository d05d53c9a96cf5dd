#pragma once

#include <QByteArray>
#include <QString>

// The small files this system keeps its state in: the profile files and the registry stand-in's.
// Whoever can write their folder may have left anything at their paths, so they are never written
// through a link.
namespace state_file {

// Replaces the file atomically: the bytes go to a new file beside it, with the old file's
// permissions, renamed over it. False, and nothing changed, when the path is a link or anything
// but a plain file, or when the folder cannot be written.
bool replace(const QString& path, const QByteArray& bytes);

}  // namespace state_file
