#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct stat;

// Files an install relies on after a power cut.

// Replaces whatever is at `path` with a new, empty file only the user may read and write, open
// for writing; a link found there is removed, never followed. The descriptor, or -1 when the old
// entry cannot be removed (a folder, say) or the file cannot be made.
int CreateFreshFile(const QByteArray& path);

// Replaces the file at `path` with `bytes` so that, whenever the machine stops, the path holds
// either the old file or the whole new one: written beside it, synced, renamed over it, and
// the rename synced. A link at `path` is replaced, never followed. False when a step failed;
// the old file then stays.
bool WriteFileDurably(const QString& path, const QByteArray& bytes);

// The bytes of the regular file at `path` (not through a link), opened without waiting on a
// pipe; nothing when it is missing, no regular file, larger than `limit` or unreadable.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 limit);

// Writes a new file `destination` (none may be there) holding the bytes of `source`, with the
// permission bits `mode` and, when given, the owner of `owner`; with `durable`, on disk before it
// returns, so that a rename of it never exposes a file shorter than its source. Without, a later
// sync must make it so. False, and no file left, when a step fails.
bool WriteCopy(const QString& source, const QString& destination, unsigned mode, const struct stat* owner,
               bool durable = true);

// Makes the entries of `folder` (renames, new and removed names) durable.
void SyncFolder(const QString& folder);

// Reading and writing open files whole, going on after interruptions.

// Writes every byte; false on any error.
bool WriteAll(int descriptor, const char* data, qint64 size);
// Reads until `size` bytes are in or the file ends; the count read, or -1 on an error.
qint64 ReadAll(int descriptor, char* data, qint64 size);
// Copies what is left of `from` to `to`; false on any error.
bool CopyAll(int from, int to);
