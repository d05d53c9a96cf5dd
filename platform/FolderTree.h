#pragma once

#include <QString>
#include <QStringList>

// Deletes a folder with everything in it. Entries that cannot be deleted (in use, no permission)
// stay and the rest goes on. A link is removed, never followed: a link to a folder elsewhere
// must not take that folder's contents with it. A folder of the user's own that forbids writing
// is opened up first, as clearing a read-only mark would be.
//
// True when the folder is gone and no file in it failed to go. Otherwise false, with errno set
// to the last failed file deletion, or else to the folder removal's own error; a path that is
// no folder (missing, a file, a link) fails with the removal's error. An empty path fails.
//
// Top-level entries named in `spared` are left alone, and with them the folder itself.
bool DeleteFolderTree(const QString& path, const QStringList& spared = {});
