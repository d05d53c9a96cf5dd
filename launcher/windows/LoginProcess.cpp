/*
 * Builds a login launcher's command-line arguments, and ends a launcher process only while its pid
 * still runs this program's own image.
 */
#include "LoginProcess.h"

#include "Paths.h"
#include "platform/process.h"

QString LoginProcessArguments(WindowHandle mainWindow, int tabCount) {
    return QStringLiteral(" /newgm /%1 /%2").arg(mainWindow).arg(tabCount);
}

bool TerminateLauncherProcess(qint64 pid) {
    QString program;
    if (pid <= 0 || !GetProgramFilePath(program) || processImagePath(pid) != program) {
        return false;
    }
    return terminateProcess(pid);
}
