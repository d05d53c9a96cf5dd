#pragma once

#include <QString>

#include <functional>

// Unpacks the zip at `zipPath` into `folder`, making the folder when missing. Entries whose
// Windows attributes are exactly "directory" become folders; an entry whose folder is missing
// is left out, as is one whose name cleans to nothing. `progress` (optional) gets 0 to 50 as
// entries are done. False when an argument is empty, the package is missing or a folder, the
// folder cannot be made, the archive cannot be opened, or an entry cannot be read whole
// (damaged data, a wrong checksum) or written whole.
bool ExtractPackage(const QString& zipPath, const QString& folder, const std::function<void(int)>& progress);
