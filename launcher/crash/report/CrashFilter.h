#pragma once

#include "CrashIdentity.h"
#include "platform/crash/CrashMessage.h"

#include <optional>
#include <string>
#include <vector>

// What the crash helper needs to know about the process it watches, fixed when it is started.
struct CrashReportSettings {
    std::string dumpFolder;  // ends in "/"; empty for the current folder
    std::string moduleName;
    std::string reporterPath;
    CrashIdentity identity;
};

// The helper's command line, after its program name, and back.
std::vector<std::string> CrashHelperArguments(const CrashReportSettings& settings);
std::optional<CrashReportSettings> ParseCrashHelperArguments(const std::vector<std::string>& arguments);

// Everything a crash leaves behind, in the helper: the dump while the crashed process is
// held, then (once it has ended) the system summary and the reporter. Each step is best
// effort; a failed one only skips itself.
void CrashFilter(const CrashReportSettings& settings, const CrashMessage& crash);
