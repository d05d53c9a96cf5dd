// The launcher on a desktop with a notification area: a window manager (openbox, xfwm4) and a
// panel along the bottom of the screen whose tray docks the launcher's icon, as a player's
// taskbar does.
#include "Journey.h"
#include "TrayPanel.h"
#include "WaitUntil.h"
#include "WindowManager.h"

#include <QStandardPaths>
#include <QThread>

#include <string>

#include <gtest/gtest.h>

namespace {

// The settings dialog's confirm button, from its top-left corner.
constexpr QPoint kSettingsConfirm{120, 307};

class TrayDesktop : public Journey, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        for (const std::string& program : {GetParam(), std::string("trayer")}) {
            if (QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty()) {
                GTEST_SKIP() << program << " is not installed (scripts/deps.sh installs it)";
            }
        }
        Journey::SetUp();
        m_panel.emplace();  // first: see TrayPanel
        m_manager.emplace(m_home.path(), QString::fromStdString(GetParam()));
        ASSERT_TRUE(m_manager->running()) << GetParam();
        ASSERT_TRUE(m_panel->running());
        ASSERT_TRUE(waitUntil([&] { return m_observer.ask("tray") == "tray 1"; }, kReactionTimeoutMs));
    }

    // The launcher's icon, the only one the panel holds.
    std::optional<XWindow> icon() {
        const std::optional<XWindow> panel = m_panel->withIcons(1, kReactionTimeoutMs);
        if (!panel) {
            return std::nullopt;
        }
        const QRect& strip = panel->geometry;
        return XWindow{panel->id, QRect(strip.topLeft(), QSize(TrayPanel::kHeight, strip.height()))};
    }
    bool clickIcon(int button) {
        const std::optional<XWindow> at = icon();
        return at && clickInWindow(*at, {at->geometry.width() / 2, at->geometry.height() / 2}, button);
    }

    std::optional<WindowManager> m_manager;
    std::optional<TrayPanel> m_panel;
};

// The icon shows the launcher the boss key hid; its menu opens the settings and quits, and the
// icon leaves the panel with the launcher. The main window keeps clear of the panel.
TEST_P(TrayDesktop, TheIconBringsTheLauncherBackAndItsMenuReachesTheSettingsAndQuits) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_NE(shownFrame(1), 0u);
    const std::optional<XWindow> panel = m_panel->withIcons(1, kReactionTimeoutMs);
    ASSERT_TRUE(panel) << "the launcher's icon was not docked";
    EXPECT_TRUE(
        waitUntil([&] { return mainWindow().geometry.bottom() < panel->geometry.top(); }, kReactionTimeoutMs))
        << testing::PrintToString(mainWindow().geometry) << " over the panel at "
        << testing::PrintToString(panel->geometry);

    ASSERT_TRUE(pressKeys("F10"));
    ASSERT_TRUE(waitUntil([&] { return !mapped(m_main); }, kReactionTimeoutMs));
    ASSERT_TRUE(clickIcon(1));
    EXPECT_TRUE(waitUntil([&] { return mapped(m_main); }, kReactionTimeoutMs)) << "one click on the icon";

    // Refresh, hide/restore, clear cache, (separator), settings, quit.
    ASSERT_TRUE(clickIcon(3));
    QThread::msleep(700);
    for (const char* key : {"Down", "Down", "Down", "Down", "Return"}) {
        pressKeys(key);
    }
    const std::optional<XWindow> settings = waitForWindow(QStringLiteral("设置"), kReactionTimeoutMs);
    ASSERT_TRUE(settings) << "the icon's menu did not open the settings";
    ASSERT_TRUE(clickInWindow(*settings, kSettingsConfirm));
    ASSERT_TRUE(waitUntil([&] { return !waitForWindow(QStringLiteral("设置"), 100); }, kReactionTimeoutMs));

    ASSERT_TRUE(clickIcon(3));
    QThread::msleep(700);
    for (const char* key : {"Up", "Return"}) {
        pressKeys(key);
    }
    EXPECT_TRUE(m_vek->exitsCleanly());
    EXPECT_TRUE(waitUntil([&] { return pageProcesses().isEmpty(); }, kReactionTimeoutMs))
        << testing::PrintToString(pageProcesses());
    EXPECT_TRUE(m_panel->empty(kReactionTimeoutMs)) << "the icon stayed in the panel";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TrayDesktop, testing::Values("openbox", "xfwm4"),
                         [](const auto& info) { return info.param; });

}  // namespace
