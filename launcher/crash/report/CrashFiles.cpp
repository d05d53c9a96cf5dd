/*
 * Names the crash files and checks the reporter's command line against the length limits. Both are
 * counted in UTF-16 units of the UTF-8 text.
 */
#include "CrashFiles.h"

#include "Utf8Text.h"

#include <cstdio>

std::string CrashBasePath(const std::string& dumpFolder, const std::string& version,
                          const std::string& moduleName, std::time_t crashTime) {
    std::tm utc{};
    gmtime_r(&crashTime, &utc);
    char stamp[32];
    // Example: a crash at time 0 gives the stamp "19700101_000000".
    std::snprintf(stamp, sizeof stamp, "%4d%02d%02d_%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    const std::string name = "Dump_" + version + "_" + moduleName + "_" + stamp;
    const std::string path = dumpFolder + name;
    return Utf16Length(path) <= kMaxCrashPathChars ? path : name;
}

std::vector<std::string> ReporterArguments(const std::string& reporterPath, const CrashIdentity& identity,
                                           const std::string& basePath) {
    std::vector<std::string> arguments{"/report",        identity.productTag, identity.displayName,
                                       identity.gameTag, identity.version,    identity.browserTag,
                                       basePath};
    // The line is built only to measure it. The reporter's path and the base path are quoted and
    // the other arguments are left bare; the returned arguments stay unquoted.
    std::string commandLine = '"' + reporterPath + '"';
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        commandLine += ' ' + arguments[i];
    }
    commandLine += " \"" + basePath + '"';
    if (Utf16Length(commandLine) > kMaxCommandLineChars) {
        return {};
    }
    return arguments;
}
