#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// Unpacks the zip held in `package` into `folder`, making the folder when missing. Folder
// entries become folders, and every file gets the folders above it, whether the archive has
// entries for them or not; an entry whose name cleans to nothing is left out. `progress`
// (optional) gets 0 to 50 as entries are done. False when the folder is empty or cannot be
// made, the bytes are no zip, an entry's name holds a control character, or an entry cannot
// be read whole (damaged data, a wrong checksum) or written whole.
bool ExtractPackage(QByteArrayView package, const QString& folder, const std::function<void(int)>& progress);
