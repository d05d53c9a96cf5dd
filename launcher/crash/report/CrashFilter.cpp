/*
 * Runs inside the crash helper. The launcher turns its settings into the helper's command line
 * with CrashHelperArguments, and the helper reads them back with ParseCrashHelperArguments.
 * CrashFilter then writes the dump, waits for the crashed process to end, writes the summary and
 * starts the reporter.
 */
#include "CrashFilter.h"

#include "CrashFiles.h"
#include "SystemSummary.h"
#include "platform/crash/CrashHandOver.h"
#include "platform/crash/DetachedStart_linux.h"
#include "platform/crash/Minidump.h"

namespace {

// Three settings and five identity fields, in the order CrashHelperArguments writes them; changing
// either side means changing the other.
constexpr std::size_t kArgumentCount = 8;
// A process whose threads still unwind after the dump; the summary waits for it, not forever.
constexpr std::chrono::seconds kEndTimeout{10};

}  // namespace

std::vector<std::string> CrashHelperArguments(const CrashReportSettings& settings) {
    const CrashIdentity& identity = settings.identity;
    return {settings.dumpFolder,  settings.moduleName, settings.reporterPath, identity.productTag,
            identity.displayName, identity.gameTag,    identity.version,      identity.browserTag};
}

std::optional<CrashReportSettings> ParseCrashHelperArguments(const std::vector<std::string>& arguments) {
    if (arguments.size() != kArgumentCount) {
        return std::nullopt;
    }
    return CrashReportSettings{arguments[0],
                               arguments[1],
                               arguments[2],
                               {arguments[3], arguments[4], arguments[5], arguments[6], arguments[7]}};
}

void CrashFilter(const CrashReportSettings& settings, const CrashMessage& crash) {
    const std::string basePath =
        CrashBasePath(settings.dumpFolder, settings.identity.version, settings.moduleName, crash.time.tv_sec);
    WriteMinidump(crash, basePath + ".dmp");
    // Acknowledged only after the dump is written, so the process is still held while it is read.
    crash_handover::Acknowledge();
    crash_handover::AwaitProcessEnd(crash.pid, kEndTimeout);
    WriteSystemSummary(basePath + ".txt");
    const std::vector<std::string> arguments =
        ReporterArguments(settings.reporterPath, settings.identity, basePath);
    if (!arguments.empty()) {
        StartDetachedAtIdle(settings.reporterPath, arguments);
    }
}
