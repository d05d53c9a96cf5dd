#pragma once

#include <QString>

// The identity every crash report of this process carries; set before InstallCrashHandlers.
void SetCrashIdentity(const QString& productTag, const QString& displayName, const QString& gameTag,
                      const QString& version, const QString& browserTag);

// Starts this process's crash helper and hands it every fatal signal from now on. With
// `suppressErrorBoxes` the system's own crash report is not asked for either (no core file, for
// this process and the programs it starts). False when the helper could not be started; the
// process then runs without crash reports. Call it before any thread is started.
bool InstallCrashHandlers(bool suppressErrorBoxes);
