#pragma once

#include <QString>
#include <QStringList>

// Reads the package's update list ("name,md5" per line, names relative to the program folder
// in the OEM code page) into the replacement queue: the names whose installed file differs
// from the listed digest, every one in front of the last, except the version library, which
// goes to the end so that the reported version changes only after every other file is new.
// A listed file that is already current has its unpacked copy in `temporaryFolder` deleted.
// False, with `queue` empty, when the list cannot be read or any line is invalid: no comma,
// a digest longer than 63 characters, or a name that is empty or reaches out of the folder.
// Both folders end with "/".
bool ParseUpdateList(const QString& listPath, const QString& programFolder, const QString& temporaryFolder,
                     QStringList& queue);

// Names of the version library, matched case-sensitively anywhere in a queued name.
bool IsVersionLibrary(const QString& name);
