/*
 * Checks the engine settings that BrowserRuntimeSettings builds from a data folder, and the eight
 * switches CRenderHandler adds to a command line before the engine starts.
 */
#include "BrowserRuntime.h"
#include "CRenderHandler.h"
#include "TempHome.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(BrowserRuntime, SettingsPutTheCacheAndLogBelowTheDataFolder) {
    // The folder ends in '/', so vek/cache and vek/debug.log are joined to it with no extra
    // separator.
    const CefSettings settings = BrowserRuntimeSettings("/home/p/Documents/VantorKestrel/");
    EXPECT_EQ(settings.no_sandbox, 1);
    EXPECT_EQ(settings.multi_threaded_message_loop, 1);
    EXPECT_EQ(settings.log_file, "/home/p/Documents/VantorKestrel/vek/debug.log");
    EXPECT_EQ(settings.log_severity, LOGSEVERITY_ERROR);
    EXPECT_EQ(settings.locale, "zh-CN");
    EXPECT_EQ(settings.accept_language_list, "zh-CN,zh");
    EXPECT_EQ(settings.cache_path, "/home/p/Documents/VantorKestrel/vek/cache");
    EXPECT_EQ(settings.root_cache_path, settings.cache_path);
}

TEST(BrowserRuntime, WithoutADataFolderThePathsAreRelative) {
    // An empty folder leaves both paths relative to the working directory.
    const CefSettings settings = BrowserRuntimeSettings(QString());
    EXPECT_EQ(settings.cache_path, "vek/cache");
    EXPECT_EQ(settings.log_file, "vek/debug.log");
}

TEST(RenderHandler, AppendsTheEightSwitchesInOrder) {
    TempHome home;
    const CefRefPtr<CRenderHandler> handler = new CRenderHandler;
    const CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
    handler->OnBeforeCommandLineProcessing("renderer", commandLine);
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/VantorKestrel/";
    // QList comparison goes element by element, so the order of the eight switches is checked as
    // well as their values; an empty second member marks a switch with no value.
    const QList<QPair<QString, QString>> expected{
        {"user-data-dir", dataFolder + "vek/User Data"},
        {"disable-web-security", {}},
        {"enable-npapi", {}},
        {"enable-system-flash", {}},
        {"disable-javascript-harmony-shipping", {}},
        {"disable-accelerated-2d-canvas", {}},
        {"blink-settings",
         "fetchDeferLateScripts=true,fetchIncreaseFontPriority=true,fetchIncreasePriorities=true"},
        {"force-device-scale-factor", "1"},
    };
    EXPECT_EQ(commandLine->switches(), expected);
    EXPECT_FALSE(QDir(dataFolder + "vek/User Data").exists()) << "the folder is the engine's to create";
    // The handler serves as its own browser-process handler.
    EXPECT_EQ(handler->GetBrowserProcessHandler().get(),
              static_cast<CefBrowserProcessHandler*>(handler.get()));
}

}  // namespace
