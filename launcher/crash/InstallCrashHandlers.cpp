/*
 * Sets up crash reporting for this process. SetCrashIdentity stores the identity first.
 * InstallCrashHandlers later combines it with the dump folder, the running program's name and the
 * reporter's path to form the helper's arguments, then starts the helper. If SetCrashIdentity was
 * never called, the identity's fields are empty.
 */
#include "InstallCrashHandlers.h"

#include "CrashFilter.h"
#include "Paths.h"
#include "platform/crash/CrashClient_linux.h"
#include "platform/folders.h"

#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

namespace {

const QString kHelperName = QStringLiteral("vek-crash-helper");
const QString kReporterName = QStringLiteral("Mendrel");
const QString kDumpFolder = QStringLiteral("Vantor/dump");

CrashIdentity g_identity;

std::string fileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::string runningModuleName() {
    const QString program = QFileInfo(folders::programFile()).fileName();
    return program.isEmpty() ? std::string("Unknown") : program.toStdString();
}

}  // namespace

void SetCrashIdentity(const QString& productTag, const QString& displayName, const QString& gameTag,
                      const QString& version, const QString& browserTag) {
    g_identity = CrashIdentity{productTag.toStdString(), EncodeForCommandLine(displayName.toStdString()),
                               gameTag.toStdString(), version.toStdString(), browserTag.toStdString()};
}

bool InstallCrashHandlers(bool suppressErrorBoxes) {
    if (suppressErrorBoxes) {
        // Only the soft limit drops to zero. Resource limits pass to child processes, so programs
        // started later write no core file either.
        rlimit noCoreFile{};
        getrlimit(RLIMIT_CORE, &noCoreFile);
        noCoreFile.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &noCoreFile);
    }
    QString helper;
    QString reporter;
    // Both programs must be found; a missing reporter also leaves the process without a helper.
    if (!GetProgramFilePath(helper, kHelperName) || !GetProgramFilePath(reporter, kReporterName)) {
        return false;
    }
    const CrashReportSettings settings{fileName(GetDocumentsFolder(kDumpFolder)), runningModuleName(),
                                       fileName(reporter), g_identity};
    return InstallCrashClient(fileName(helper), CrashHelperArguments(settings));
}
