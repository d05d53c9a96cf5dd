#pragma once

#include "GameWindows.h"
#include "LauncherProcess.h"
#include "SimulatorProcess.h"
#include "TempHome.h"
#include "WindowAgent.h"
#include "XWindows.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

#include <gtest/gtest.h>

// A player's journey with real processes: `vek` copied into a program folder of a temporary
// HOME, its login processes showing the simulator's login page in Qt WebEngine, which logs in
// as the account it is told to, and the page processes they become.
class Journey : public testing::Test {
protected:
    // A login process starts its browser engine first: seconds on a loaded machine.
    static constexpr int kLoginTimeoutMs = 30000;
    static constexpr int kReactionTimeoutMs = 5000;
    // The tab strip starts 120 px past the title's width less 80 and its tabs are 189 px wide.
    static constexpr QPoint kFirstTab{200, 14};
    static constexpr QPoint kSecondTab{370, 14};

    void SetUp() override;

    // `vek` started, its first login as `account`; false when its main window did not come
    // within the time.
    bool launch(const QString& account = QStringLiteral("S1-alice"), int mainWindowTimeoutMs = 10000) {
        return launchAt("/login-auto.htm?account=" + account, mainWindowTimeoutMs);
    }
    // The same with the first login page at `address`.
    bool launchAt(const QString& address, int mainWindowTimeoutMs = 10000);

    void nextLoginAs(const QString& account) { nextLoginAt("/login-auto.htm?account=" + account); }
    void nextLoginAt(const QString& address);
    QString servedPaths() const;
    // How often the simulator served exactly this path.
    int requestsFor(const QString& path) const;
    // What "是" in the add-account dialog posts.
    void addAccountHere();
    // This test's login and page processes: every copy of its own program but the main one.
    QList<qint64> pageProcesses() const;

    // The main window's page frames (its children over `area`, the main window's page area
    // unless given) once there are `count` of them with one shown; empty when that did not come
    // about in time.
    QList<ChildWindow> tabFrames(int count, QRect area = {});
    // The frame shown among `count`, 0 for none.
    WindowHandle shownFrame(int count, QRect area = {});
    // The main window where it is now, maximised over the work area (the screen, without a
    // panel) once it has its first page.
    XWindow mainWindow() { return {QString::number(m_main), rectOf(m_observer, m_main)}; }
    // The inset page area of the main window as it is now.
    QRect mainPageArea() {
        return {4, 30, mainWindow().geometry.width() - 8, mainWindow().geometry.height() - 34};
    }
    bool mapped(WindowHandle window) {
        return m_observer.ask(QStringLiteral("mapped %1").arg(window)) == "mapped 1";
    }

    TempHome m_home;
    QString m_folder;
    SimulatorProcess m_simulator;
    QSize m_screen;
    Agent m_observer{"Observer", "Frame", true};
    std::optional<LauncherProcess> m_vek;
    WindowHandle m_main = 0;
};
