#pragma once

#include <QString>
#include <QStringView>

// The Windows profile (INI) functions as the launcher uses them. Every call reads the file
// afresh, so a change made by anyone in between is seen at once. A file that is no plain file or
// is larger than state_file::kMostBytes reads as a missing one and is never written.
namespace profile {

// GetPrivateProfileStringW: at most bufferChars - 1 characters come back (bufferChars <= 0
// gives ""). The default, with its trailing spaces removed, stands in for a missing file,
// section or key.
QString readString(const QString& filePath, QStringView section, QStringView key, QStringView defaultValue,
                   int bufferChars);

// GetPrivateProfileIntW: an optional sign and the digits up to the first non-digit, wrapped
// modulo 2^32 (-1 gives 4294967295); a value that is no number gives 0. The default, as
// quint32, when the key is missing or its value is empty.
quint32 readInt(const QString& filePath, QStringView section, QStringView key, qint32 defaultValue);

// WritePrivateProfileStringW with a value, written verbatim. The file is replaced atomically,
// under a lock on "<file>.lock" beside it that keeps writers in other processes from losing
// each other's keys; its folder is never created. False, and nothing written, when the file
// cannot be read, locked or written, when the path is a link, when the file would grow past
// state_file::kMostBytes, or when a name or the value holds a CR or LF.
bool writeString(const QString& filePath, QStringView section, QStringView key, QStringView value);

}  // namespace profile
