#pragma once

class QString;

// Makes `path` a folder only the current user may enter: created (0700) with any missing parent
// when absent, closed to others when it is the user's own folder, refused when it is a symbolic
// link, no folder, or someone else's. False when such a folder cannot be had.
bool makePrivateFolder(const QString& path);

// A new folder below `parent`, named `prefix` and six characters nobody can foretell, that only
// the current user may enter; empty when none could be made.
QString makePrivateTemporaryFolder(const QString& parent, const QString& prefix);
