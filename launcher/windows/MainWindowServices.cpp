#include "MainWindowServices.h"

#include "HttpFetch.h"
#include "ShellIntegration.h"
#include "platform/shell.h"

MainWindowServices DefaultMainWindowServices() {
    MainWindowServices services;
    services.startLauncher = StartLauncherInstance;
    services.sendLoginReport = [](const QString& address) { HttpSendGet(address); };
    services.openInDefaultBrowser = openInDefaultBrowser;
    return services;
}
