/*
 * Derives the engine's settings from the per-user data folder and starts the engine with them,
 * creating the cache folder first.
 */
#include "BrowserRuntime.h"

#include "CefRuntime.h"
#include "Paths.h"
#include "settings.h"

CefSettings BrowserRuntimeSettings(const QString& dataFolder) {
    CefSettings settings;
    settings.no_sandbox = 1;
    // With this set the engine runs its own UI thread, which is why CBrowserHandler::CloseBrowser
    // posts its call to TID_UI.
    settings.multi_threaded_message_loop = 1;
    settings.log_file = JoinText(dataFolder, settings::kBrowserLogFile);
    settings.accept_language_list = QStringLiteral("zh-CN,zh");
    settings.locale = QStringLiteral("zh-CN");
    settings.log_severity = LOGSEVERITY_ERROR;
    settings.cache_path = JoinText(dataFolder, settings::kBrowserCacheFolder);
    // The root cache path equals the cache path, so the one folder made before CefInitialize holds
    // both.
    settings.root_cache_path = settings.cache_path;
    return settings;
}

void InitialiseBrowserRuntime(const CefMainArgs& args, CefRefPtr<CefApp> application) {
    const CefSettings settings = BrowserRuntimeSettings(GetDocumentsFolder(settings::kDataFolder));
    if (!FolderExists(settings.cache_path)) {
        CreateFolderTree(settings.cache_path);
    }
    CefInitialize(args, settings, application, nullptr);
}
