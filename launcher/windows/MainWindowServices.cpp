#include "MainWindowServices.h"

#include "HttpFetch.h"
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
    services.sendLoginReport = [](const QString& address) { HttpSendGet(address); };
    services.openInDefaultBrowser = openInDefaultBrowser;
    return services;
}
