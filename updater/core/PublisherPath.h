#pragma once

#include <QString>
#include <QStringView>

// Paths in the publisher's lists and zips carry "\"; the file system here wants "/".
QString ToFileSystemPath(QStringView publisherPath);

// True for a relative path that could reach outside the folder it is read against: absolute,
// starting with a drive, holding a ".." component, or holding a control character.
bool LeavesFolder(QStringView publisherPath);

// True for a relative path that names something below the folder it is read against: not
// empty, not reaching outside, and not the folder itself ("." or ".\").
bool NamesAFileBelow(QStringView publisherPath);
