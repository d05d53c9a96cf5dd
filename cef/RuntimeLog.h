#pragma once

#include <QString>

// Internal to cef/: the engine logs only to standard error, its helper processes too (they
// inherit it). Standard error of the process therefore goes to the runtime's log file, while
// the application's own Qt messages, and the programs it starts, keep the standard error the
// process was given. Nothing
// changes for an empty path or a file that cannot be opened.
void StartRuntimeLog(const QString& logFile);
