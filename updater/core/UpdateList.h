#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads the package's update list ("name,md5" per line, names relative to the program folder
// in the OEM code page) into the replacement queue: the names whose installed file differs
// from the listed digest, every one in front of the last, except the version library, which
// goes to the end so that the reported version changes only after every other file is new.
// Blank lines carry nothing and are passed over. False, with `queue` empty, when any other
// line is invalid: no comma, a digest longer than 63 characters, or a name that is empty,
// names the program folder itself or reaches out of it. `programFolder` ends with "/".
bool ParseUpdateList(const QByteArray& list, const QString& programFolder, QStringList& queue);

// Names of the version library, matched case-sensitively anywhere in a queued name.
bool IsVersionLibrary(const QString& name);
