#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The small files this system keeps its state in: the profile files and the registry stand-in's.
// Whoever can write their folder may have left anything at their paths, so they are read only
// when they are plain files of a bounded size, and never written through a link.
namespace state_file {

// Every profile call reads and parses the whole file again. The launcher's own files stay a few
// kilobytes; at a megabyte a hand-edited one still has room to grow a hundredfold, and a read costs
// tens of milliseconds, not the seconds and hundreds of megabytes of a runaway file.
constexpr qsizetype kMostBytes = 1 << 20;

// The file's bytes, empty when nothing is at the path (a link to nothing included); a link to a
// plain file is read through. No result when what is there is no plain file (a pipe, a device, a
// folder), holds more than kMostBytes or cannot be read. Never waits for a pipe's writer.
std::optional<QByteArray> read(const QString& path);

// Replaces the file atomically: the bytes go to a new file beside it, with the old file's
// permissions, renamed over it. False, and nothing changed, when the path is a link or anything
// but a plain file, when the folder cannot be written, or when the bytes exceed kMostBytes: a file
// written past the cap could never be read again.
bool replace(const QString& path, const QByteArray& bytes);

}  // namespace state_file
