#pragma once

#include <QString>
#include <QStringView>

// Paths are at most kMaxPathChars characters; a longer result is refused, never cut.
inline constexpr int kMaxPathChars = 259;

// The running program's full path with its file name replaced by `fileName` (the program's
// own path when `fileName` is empty). False and an empty path when there is no folder part
// or the result would be too long.
bool GetProgramFilePath(QString& path, QStringView fileName = {});

// Where a file the launcher keeps beside itself (its settings, the notice's picture) is read and
// written: the program folder when this user may write it. Otherwise, as in an installed
// package, the same name in that folder's own place below the per-user data folder,
// "VirtualStore" followed by the program folder's path, so that every installed copy keeps its
// own. False and an empty path when there is no such place.
bool GetProgramDataFilePath(QString& path, QStringView fileName);

// The documents folder, "/", `relativeFolder` and a trailing "/": created with any missing
// parent. Empty when the documents folder is unknown or the folder cannot be created.
QString GetDocumentsFolder(QStringView relativeFolder);

// The temporary folder followed by "Vantor/", created when missing; empty when it cannot be.
QString GetTempFolder();

// Creates `path` and every missing parent. False, doing nothing, for a path shorter than four
// characters; true otherwise, also when a folder could not be created.
bool CreateFolderTree(QStringView path);

bool FolderExists(QStringView path);
// True for an existing file that is not a folder.
bool FileExists(QStringView path);

// Cuts `path` at its last "/" into the part before and the part after. False when there is none.
bool SplitPath(QStringView path, QString& folder, QString& name);

// Plain concatenation, used to build paths from a folder that ends in "/".
QString JoinText(QStringView text, QStringView tail);

// A key of section "Login" in "Oraven.ini" beside the program, at most kMaxPathChars characters.
QString ReadLoginSetting(QStringView key, QStringView defaultValue);
