// The settings dialog in a running launcher: a hotkey saved there takes effect at once in every
// launcher and in the pages, and the boss key reaches the page as well as the launcher.
#include "Journey.h"
#include "WaitUntil.h"

#include <QThread>

namespace {

constexpr quint32 kShowTrayMenu = 1027;

// The settings dialog's fields and confirm button, from its top-left corner.
constexpr QPoint kBossField{225, 72};
constexpr QPoint kSoundField{225, 236};
constexpr QPoint kConfirm{120, 307};

class HotkeySettings : public Journey {
protected:
    // Opens the settings dialog from the main window's notification-area menu. Keys that come
    // before a busy machine has shown the menu go elsewhere, so the menu is tried again.
    std::optional<XWindow> openSettings() {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (m_observer.ask(QStringLiteral("post %1 %2 0 0").arg(m_main).arg(kShowTrayMenu)) != "post 1") {
                return std::nullopt;
            }
            QThread::msleep(700 * (attempt + 1));
            // Refresh, hide/restore, clear cache, (separator), settings.
            for (const char* key : {"Down", "Down", "Down", "Down", "Return"}) {
                pressKeys(key);
            }
            if (std::optional<XWindow> dialog = waitForWindow(QStringLiteral("设置"), 2000)) {
                return dialog;
            }
            pressKeys("Escape");
        }
        return std::nullopt;
    }
    // Each click somewhere else (the pointer must move for a click to be sure), near the bottom,
    // clear of the second launcher's login window in the middle of the screen.
    void clickPage(WindowHandle frame) {
        const XWindow page{QString::number(frame), pageArea(m_screen)};
        ++m_clicks;
        ASSERT_TRUE(clickInWindow(page, {page.geometry.width() * m_clicks / 5, page.geometry.height() - 20}));
    }
    int m_clicks = 0;
    QString statisticFile() const {
        return QString::fromLatin1(m_home.readFile("Program Files/vek/Statistic.ini"));
    }
};

TEST_F(HotkeySettings, ASavedHotkeyReachesEveryLauncherAndThePagesAtOnce) {
    ASSERT_TRUE(launchAt("/login-auto.htm?account=S1-alice&game=game-keys.htm"))
        << m_vek->diagnostics().toStdString();
    const WindowHandle alice = shownFrame(1);
    ASSERT_NE(alice, 0u);
    ASSERT_TRUE(waitUntil([&] { return requestsFor("/keys-ready") == 1; }, kLoginTimeoutMs));

    // F10, the boss key, reaches the page and hides the launcher.
    clickPage(alice);
    ASSERT_TRUE(pressKeys("F10"));
    EXPECT_TRUE(waitUntil([&] { return !mapped(m_main); }, kReactionTimeoutMs));
    EXPECT_TRUE(waitUntil([&] { return requestsFor("/key?F10") == 1; }, kReactionTimeoutMs))
        << servedPaths().toStdString();
    ASSERT_TRUE(pressKeys("F10"));
    ASSERT_TRUE(waitUntil([&] { return mapped(m_main); }, kReactionTimeoutMs));

    // A second launcher, waiting at its login page: its main window exists, unseen.
    nextLoginAt("/index.html");
    LauncherProcess second(m_folder + "/vek", {}, "vek.mainwindow=true");
    QStringList passedOver{QString::number(m_main), QString::number(alice)};
    ASSERT_TRUE(waitForWindow(QStringLiteral("Vektra"), kLoginTimeoutMs, passedOver));

    // Ctrl+B as boss key, F5 alone as sound key.
    const std::optional<XWindow> dialog = openSettings();
    ASSERT_TRUE(dialog) << m_vek->diagnostics().toStdString();
    ASSERT_TRUE(clickInWindow(*dialog, kBossField));
    ASSERT_TRUE(pressKeys("ctrl+b"));
    ASSERT_TRUE(clickInWindow(*dialog, kSoundField));
    ASSERT_TRUE(pressKeys("F5"));
    ASSERT_TRUE(clickInWindow(*dialog, kConfirm));
    EXPECT_TRUE(statisticFile().contains("ShortKey=2,66\r\n")) << statisticFile().toStdString();
    EXPECT_TRUE(statisticFile().contains("SndKey=0,116\r\n")) << statisticFile().toStdString();
    const QString reloaded = QStringLiteral("hotkeys reloaded: boss 2,66, switch 2,9, sound 0,116");
    EXPECT_FALSE(m_vek->diagnostic(reloaded).isEmpty()) << m_vek->diagnostics().toStdString();
    EXPECT_FALSE(second.diagnostic(reloaded).isEmpty())
        << "the second launcher: " << second.diagnostics().toStdString();

    // The new boss key hides and restores the launcher with its tab; F10 is the page's alone.
    ASSERT_TRUE(waitUntil([&] { return mapped(m_main); }, kReactionTimeoutMs));
    clickPage(alice);
    ASSERT_TRUE(pressKeys("F10"));
    EXPECT_TRUE(waitUntil([&] { return requestsFor("/key?F10") == 2; }, kReactionTimeoutMs));
    QThread::msleep(500);
    EXPECT_TRUE(mapped(m_main)) << "F10 is no longer the boss key";
    ASSERT_TRUE(pressKeys("ctrl+b"));
    EXPECT_TRUE(waitUntil([&] { return !mapped(m_main); }, kReactionTimeoutMs));
    ASSERT_TRUE(pressKeys("ctrl+b"));
    EXPECT_TRUE(waitUntil([&] { return mapped(m_main); }, kReactionTimeoutMs));
    EXPECT_EQ(shownFrame(1), alice);

    // The page's frame reloaded too: F5 alone is now the sound key there, not a reload.
    clickPage(alice);
    ASSERT_TRUE(pressKeys("F5"));
    QThread::msleep(1000);
    EXPECT_EQ(requestsFor("/game-keys.htm?S1-alice"), 1) << "F5 reloaded the page";
}

}  // namespace
