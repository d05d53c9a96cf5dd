/*
 * Fills all six MainWindowServices slots with this build's implementations, plain functions
 * directly and the rest through lambdas of the slot's signature.
 */
#include "MainWindowServices.h"

#include "CPopInfoDlg.h"
#include "CSettingDlg.h"
#include "CacheClearing.h"
#include "HttpFetch.h"
#include "ShellIntegration.h"
#include "platform/shell.h"
#include "settings.h"

MainWindowServices DefaultMainWindowServices() {
    MainWindowServices services;
    services.startLauncher = StartLauncherInstance;
    services.sendLoginReport = [](const QString& address) { HttpSendGet(address); };
    services.openInDefaultBrowser = openInDefaultBrowser;
    services.createNotice = [](QWidget* owner) -> std::unique_ptr<QWidget> {
        return CPopInfoDlg::Open(owner);
    };
    services.startCacheClearing = [] { StartCacheClearing(); };
    services.createSettingsDialog = [](QWidget* owner) -> std::unique_ptr<QDialog> {
        // Each new settings dialog is given the program statistics file path, read from settings
        // at the moment it is created.
        return std::make_unique<CSettingDlg>(owner, settings::programStatisticFilePath());
    };
    return services;
}
