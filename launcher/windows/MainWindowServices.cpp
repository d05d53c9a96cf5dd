#include "MainWindowServices.h"

#include "paths.h"
#include "platform/shell.h"

MainWindowServices DefaultMainWindowServices() {
    MainWindowServices services;
    services.startLauncher = [](const QString& arguments) {
        QString program;
        if (!GetProgramFilePath(program)) {
            return StartedProcess{};
        }
        return startDetachedProcess(program, arguments, ProcessPriority::Idle);
    };
    services.openInDefaultBrowser = openInDefaultBrowser;
    return services;
}
