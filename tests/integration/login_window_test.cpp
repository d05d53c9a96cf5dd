// The login window on a desktop: its size is fixed in the hints a window manager reads, so
// maximising it, as a player does with a double click on its title, leaves it as it is.
#include "LauncherProcess.h"
#include "ProgramOutput.h"
#include "SimulatorProcess.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "WindowAgent.h"
#include "WindowManager.h"
#include "XWindows.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <optional>

#include <gtest/gtest.h>

namespace {

// A login process starts its browser engine first: seconds on a loaded machine.
constexpr int kLoginTimeoutMs = 30000;
constexpr QSize kLoginClientSize(1102, 662);

// xprop's reading of a property of a window, or of the root for "root".
QString propertyOf(const QString& window, const char* name) {
    const QStringList which = window == "root" ? QStringList{"-root"} : QStringList{"-id", window};
    return ProgramOutput("xprop", which + QStringList{name}).value_or(QString());
}

// "1102 by 662" from WM_NORMAL_HINTS's "program specified minimum size: 1102 by 662" and the
// like; empty when the hint is not set.
QString sizeHint(const QString& hints, const char* which) {
    const QRegularExpression line(QStringLiteral("program specified %1 size: (\\d+ by \\d+)").arg(which));
    return line.match(hints).captured(1);
}

// Where the window is now in root coordinates, frame excluded, as xwininfo reads it (xdotool
// counts a reparenting manager's frame in twice).
QRect geometryOf(const QString& window) {
    const QString info = ProgramOutput("xwininfo", {"-id", window}).value_or(QString());
    const auto value = [&info](const char* label) {
        const QRegularExpression line(QStringLiteral("%1:\\s+(-?\\d+)").arg(label));
        return line.match(info).captured(1).toInt();
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
}

class LoginWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
        ASSERT_TRUE(m_windowManager.running()) << "needs openbox";
        ASSERT_TRUE(m_simulator.start(QStringLiteral(VEK_TEST_DATA_DIR "/journey")));
        const QString folder = m_home.filePath("Program Files/vek");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* file : {"vek", "libOstrel.so"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(VEK_PROGRAM_FOLDER "/") + file, folder + '/' + file))
                << file;
        }
        m_home.writeFile("Program Files/vek/Oraven.ini",
                         "[Login]\r\nloginUrl=http://127.0.0.1:18401/index.html\r\n");
        m_vek.emplace(folder + "/vek", QStringList(), "vek.login=true;vek.startup=true");
        // The main window has the same title but is not shown until a page arrives.
        m_login = waitForWindow("Vektra", kLoginTimeoutMs);
        ASSERT_TRUE(m_login) << "no login window; " << m_vek->diagnostics().toStdString();
    }

    TempHome m_home;
    WindowManager m_windowManager{m_home.path()};
    SimulatorProcess m_simulator;
    std::optional<LauncherProcess> m_vek;
    std::optional<XWindow> m_login;
};

TEST_F(LoginWindow, ItsSizeHintsFixTheSizeOfItsPage) {
    const QString hints = propertyOf(m_login->id, "WM_NORMAL_HINTS");
    EXPECT_EQ(sizeHint(hints, "minimum").toStdString(), "1102 by 662") << hints.toStdString();
    EXPECT_EQ(sizeHint(hints, "maximum").toStdString(), "1102 by 662") << hints.toStdString();
    EXPECT_EQ(m_login->geometry.size(), kLoginClientSize);
}

TEST_F(LoginWindow, TheWindowManagerDoesNotMaximiseIt) {
    // The manager has taken the window on once it has framed it and said what it allows.
    QString frame;
    QString allowed;
    ASSERT_TRUE(waitUntil([&] {
        frame = propertyOf(m_login->id, "_NET_FRAME_EXTENTS");
        allowed = propertyOf(m_login->id, "_NET_WM_ALLOWED_ACTIONS");
        return frame.contains('=') && allowed.contains('=');
    })) << "not managed";
    EXPECT_FALSE(allowed.contains("_NET_WM_ACTION_MAXIMIZE")) << allowed.toStdString();

    // A double click on the middle of the title bar, the frame's top edge.
    static const QRegularExpression kExtents(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const int top = kExtents.match(frame).captured(3).toInt();
    ASSERT_GT(top, 0) << "the window has no title bar: " << frame.toStdString();
    const XWindow placed{m_login->id, geometryOf(m_login->id)};
    ASSERT_TRUE(clickInWindow(placed, QPoint(placed.geometry.width() / 2, -top / 2), 1, 2));
    // Nothing to wait for when it works: a maximising manager would have answered well within this.
    EXPECT_FALSE(waitUntil(
        [&] {
            return geometryOf(m_login->id) != placed.geometry ||
                   WindowStates(m_login->id).contains("_NET_WM_STATE_MAXIMIZED_HORZ");
        },
        2000))
        << "now " << testing::PrintToString(geometryOf(m_login->id)) << ", "
        << WindowStates(m_login->id).join(' ').toStdString();
}

}  // namespace
