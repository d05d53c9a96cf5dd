#pragma once

class QFile;
class QString;

// Opens `path` for writing through `file` (which then owns the descriptor and closes it),
// created when missing (mode 0666 less the umask) and truncated. A symbolic link at the path's
// last part fails the open instead of sending the bytes wherever it points, and so does anything
// that is not a plain file (a planted pipe would otherwise hold the writer). False when the file
// could not be opened.
bool openForWritingNoFollow(QFile& file, const QString& path);
