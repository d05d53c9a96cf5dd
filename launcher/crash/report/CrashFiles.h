#pragma once

#include "CrashIdentity.h"

#include <ctime>
#include <string>
#include <vector>

// Paths are at most this many UTF-16 units; a command line at most kMaxCommandLineChars.
inline constexpr std::size_t kMaxCrashPathChars = 259;
inline constexpr std::size_t kMaxCommandLineChars = 511;

// The path both crash files share, without extension: `dumpFolder` (ending in "/", or empty
// for the current folder) and "Dump_<version>_<module>_<yyyymmdd>_<hhmmss>" in UTC. A path over
// the limit is not cut, which would name another file: the name goes to the current folder.
std::string CrashBasePath(const std::string& dumpFolder, const std::string& version,
                          const std::string& moduleName, std::time_t crashTime);

// The reporter's arguments after its own path: "/report", the identity and the base path.
// Empty when the command line they make, with both paths quoted, would pass the limit: a cut
// line would hand the reporter another file.
std::vector<std::string> ReporterArguments(const std::string& reporterPath, const CrashIdentity& identity,
                                           const std::string& basePath);
