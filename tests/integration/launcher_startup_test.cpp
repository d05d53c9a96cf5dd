/*
 * Integration tests that run the launcher binary as a child process and check how it starts up.
 * runLauncher turns on the launcher's start-up logging and starts the process. It optionally
 * drives the user interface through a callback, waits with a cap, and returns exit state, timing
 * and stderr for the assertions. The network-check tests start and stop the simulator, or feed
 * malformed addresses, to test checkNetworkConnection. The LauncherStartup fixture needs an X
 * display and provides a TempHome for copying the program folder.
 */
#include "SimulatorProcess.h"
#include "TempHome.h"
#include "XWindows.h"
#include "endpoints.h"
#include "platform/netcheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The defaults describe a run that never finished; runLauncher overwrites every field.
struct LauncherRun {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString diagnostics;
    qint64 milliseconds = 0;
};

// Runs `program` (the launcher) in the temporary home with its start-up diagnostics on;
// `whileRunning` plays the player while it runs.
LauncherRun runLauncher(const QString& program, const QStringList& arguments,
                        const std::function<void()>& whileRunning = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Enables the vek.startup logging category, so stderr carries the lines the tests match, such
    // as "start mode 8" or "no network".
    environment.insert("QT_LOGGING_RULES", "vek.startup=true");
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    // The callback runs after start and before the wait, so it acts on the live process, for
    // example by clicking its box; the 30 s wait only begins once it returns.
    if (whileRunning) {
        whileRunning();
    }
    LauncherRun run;
    // If the process is still running after 30 s, it is killed and reaped so exit status and
    // stderr come from an ended process; finished stays false and the callers' ASSERT fails.
    run.finished = process.waitForFinished(30000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    // The elapsed time includes whatever whileRunning spent.
    run.milliseconds = clock.elapsed();
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    run.diagnostics = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QString launcher() {
    return QStringLiteral(VEK_PROGRAM_FOLDER "/vek");
}

class LauncherStartup : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
    }
    TempHome m_home;
};

TEST(NetworkCheck, FollowsTheSimulatorUpAndDown) {
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.start());
    EXPECT_TRUE(checkNetworkConnection(endpoints::networkCheckAddress(), 3s));
    // A connection only: the publisher sees no request.
    EXPECT_TRUE(simulator.requests().isEmpty());
    simulator.stop();

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(checkNetworkConnection(endpoints::networkCheckAddress(), 3s));
    // The refusal must arrive within the 3 s timeout plus 500 ms of slack, so the check may not
    // hang once the simulator is gone.
    EXPECT_LT(clock.elapsed(), 3500);
}

TEST(NetworkCheck, RefusesAddressesItCannotCheck) {
    for (const char* address :
         {"", "not an address", "ftp://127.0.0.1:18401/", "http:///nohost", "http://[::1"}) {
        // Each of these, empty, hostless, unbracketed or non-http, must fail within the timeout.
        EXPECT_FALSE(checkNetworkConnection(QString::fromUtf8(address), 1s)) << address;
    }
}

TEST_F(LauncherStartup, BrowserSubProcessEndsAtOnceWithoutRequests) {
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.start());
    // The runtime takes only the exact switch as its own; the others end all the same.
    for (const char* argument :
         {"--type=renderer", "--TYPE=utility", "--Type=Renderer", "--type=GPU-Process"}) {
        const LauncherRun run = runLauncher(launcher(), {argument});
        ASSERT_TRUE(run.finished) << argument;
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << argument;
        EXPECT_EQ(run.exitCode, 0) << argument;
        EXPECT_LT(run.milliseconds, 10000) << argument;
        EXPECT_TRUE(run.diagnostics.contains("start mode 8")) << argument << run.diagnostics.toStdString();
        EXPECT_TRUE(simulator.requests().isEmpty()) << argument;
    }
}

TEST_F(LauncherStartup, WithoutNetworkShowsTheSkinnedBoxAndEndsWhenItIsClosed) {
    // No simulator is started here, so the network check fails for every argument, even the
    // sub-process switch, and no start mode is logged.
    for (const char* argument : {"/vekD", "--type=renderer", "/newgm"}) {
        const LauncherRun run = runLauncher(launcher(), {argument}, [] {
            const auto box = waitForWindow("Vektra");
            ASSERT_TRUE(box) << "no message box appeared";
            // One button, the box two button-widths wide at least; click it.
            EXPECT_GE(box->geometry.width(), 220);
            // The click lands mid-width, 45 pixels above the bottom edge, where the single button
            // sits; for a 300×150 box that is (150, 105).
            EXPECT_TRUE(clickInWindow(*box, {box->geometry.width() / 2, box->geometry.height() - 45}));
        });
        ASSERT_TRUE(run.finished) << argument;
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << argument;
        EXPECT_EQ(run.exitCode, 0) << argument;
        EXPECT_TRUE(run.diagnostics.contains("no network")) << run.diagnostics.toStdString();
        EXPECT_FALSE(run.diagnostics.contains("start mode")) << argument;
    }
}

TEST_F(LauncherStartup, ProgramFolderRunsWhereverItIsCopied) {
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.start());
    const QString copy = m_home.filePath("Program Files/vek");
    ASSERT_TRUE(QDir().mkpath(copy));
    // Only these three files go into a folder whose path contains a space, so the launcher must
    // find its companions beside itself rather than in the build folder.
    for (const char* file : {"vek", "Update", "libOstrel.so"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VEK_PROGRAM_FOLDER "/") + file, copy + '/' + file)) << file;
    }
    const LauncherRun run = runLauncher(copy + "/vek", {"--type=utility"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << run.diagnostics.toStdString();
    EXPECT_TRUE(run.diagnostics.contains("start mode 8")) << run.diagnostics.toStdString();
}

}  // namespace
