/*
 * Drives COraven3App::InitInstance through each start role with every outside service replaced by
 * a recording lambda, then compares the step names it logged with the expected sequence. World
 * fixes what each service answers, and RecordingServices turns it into a StartupServices bundle
 * whose callbacks log a step and return that answer. Each row gives the arguments, the world, the
 * expected return and the steps after the common prefix, which the test builds itself. A second
 * suite sets single services to null, to show which roles go on without them and which stop.
 */
#include "COraven3App.h"
#include "endpoints.h"
#include "platform/DialogResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the outside world answers during one start-up.
struct World {
    bool network = true;
    // Copied into the button feed results; an update is checked only for the value 1, as
    // UpdateFlagNotExactlyOne shows with 2.
    int updateFlag = 0;
    bool newerVersion = false;
    bool updaterStarts = true;
    // -1 lets start-up carry on past the runtime sub-process step, while 0 ends it there, as
    // RuntimeSubProcessEnds shows.
    int subProcess = -1;
    int loginResult = IDOK;
    bool hiddenLauncher = false;
    bool frameCreated = true;
    // Consulted only on the no-network path of a login, before the box is shown.
    bool ownerExists = true;
    bool interruptedInstall = false;
};

// Every hand-over wired to a recorder, so a start-up can be read back as the steps it took.
class RecordingServices {
public:
    explicit RecordingServices(const World& world) : m_world(world) {}

    // Every lambda captures this, so the recorder must outlive any app it is handed to.
    StartupServices services() {
        StartupServices s;
        s.recoverInterruptedInstall = [this] {
            log("recover");
            return m_world.interruptedInstall;
        };
        s.restartProgram = [this] { log("restart"); };
        s.installCrashHandlers = [this](const CrashReportIdentity& id) {
            log("crash:" + id.productTag + "/" + id.gameTag + "/" + id.version + "/" + id.browserTag);
        };
        s.startUserInterface = [this] { log("ui"); };
        s.checkNetwork = [this] {
            log("network");
            return m_world.network;
        };
        // Logs the caption, type and text together, so a test pins the whole box; the answer is
        // always IDOK.
        s.showMessageBox = [this](const QString& text, const QString& caption, int type) {
            log("box:" + caption + ":" + QString::number(type) + ":" + text);
            return IDOK;
        };
        s.fetchButtonFeed = [this](FeedResults& feeds) {
            log("buttonFeed");
            feeds.updateFlag = m_world.updateFlag;
        };
        s.fetchTipsFeed = [this](FeedResults&) { log("tipsFeed"); };
        s.checkForUpdate = [this](COraven3App&) {
            log("checkUpdate");
            return m_world.newerVersion;
        };
        s.startUpdater = [this](COraven3App&) {
            log("startUpdater");
            return m_world.updaterStarts;
        };
        // The name table is indexed by the enum value, so its order must follow StartupStatistic.
        // The :noEvents suffix marks a statistic sent while either of the app's two events was
        // missing.
        s.sendStatistic = [this](StartupStatistic which, COraven3App& app) {
            static const char* const names[] = {"Install", "Uninstall", "Update", "Portal", "Active"};
            log(QString("stat:") + names[int(which)] +
                (app.m_hUrlCopied && app.m_hRequestDone ? "" : ":noEvents"));
        };
        s.runBrowserSubProcess = [this] {
            log("subProcess");
            return m_world.subProcess;
        };
        s.initialiseBrowserRuntime = [this] { log("runtime"); };
        s.shutdownBrowserRuntime = [this] { log("shutdown"); };
        s.openInDefaultBrowser = [this](const QString& address) {
            log("open:" + address);
            return true;
        };
        s.refreshShortcutsAndProtocol = [this] { log("shortcuts"); };
        s.uninstallCleanUp = [this] { log("uninstallCleanUp"); };
        s.endRunningCopies = [this] { log("endCopies"); };
        // Logs only when it actually shows a launcher, so a declined call leaves no step behind.
        s.showHiddenLauncher = [this] {
            if (m_world.hiddenLauncher) {
                log("shownHidden");
            }
            return m_world.hiddenLauncher;
        };
        s.runLoginBackground = [this] {
            log("login");
            return m_world.loginResult;
        };
        s.postCloseToOwner = [this](WindowHandle owner) { log("closeOwner:" + QString::number(owner)); };
        s.windowExists = [this](WindowHandle window) {
            log("exists:" + QString::number(window));
            return m_world.ownerExists;
        };
        s.createPageFrame = [this] {
            log("frame");
            return m_world.frameCreated;
        };
        s.runMainWindow = [this](const FeedResults&) { log("mainWindow"); };
        return s;
    }

    const std::vector<std::string>& steps() const { return m_steps; }

private:
    void log(const QString& step) { m_steps.push_back(step.toStdString()); }

    World m_world;
    std::vector<std::string> m_steps;
};

// The identity every recorded run hands to the crash handlers, flattened by the lambda above.
const std::string kCrash = "crash:client/vek/3.0.1.3/chrome";

struct StartupCase {
    const char* name;
    QStringList arguments;
    World world;
    bool result;
    std::vector<std::string> steps;  // after the crash handlers and the user interface
    // A role a player or an installer starts looks for an install cut short before anything.
    bool recovers = true;
};

void PrintTo(const StartupCase& row, std::ostream* out) {
    *out << row.name;
}

class StartupTest : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupTest, TakesTheRolesSteps) {
    const StartupCase& row = GetParam();
    RecordingServices recorder(row.world);
    // The program path is prepended, as a real command line would carry it.
    COraven3App app(QStringList{"/opt/vek/vek"} + row.arguments, recorder.services());
    EXPECT_EQ(app.InitInstance(), row.result);
    // Built back to front: restart is inserted at the start and then recover in front of it,
    // giving recover, restart, crash, ui, then the row's steps.
    std::vector<std::string> expected{kCrash, "ui"};
    if (row.recovers && row.world.interruptedInstall) {
        expected.insert(expected.begin(), "restart");
    }
    if (row.recovers) {
        expected.insert(expected.begin(), "recover");
    }
    expected.insert(expected.end(), row.steps.begin(), row.steps.end());
    EXPECT_EQ(recorder.steps(), expected);
}

// An update flag of 1 with a newer version waiting: the roles that check for updates hand over to
// the updater.
const World kUpdateWaiting{.updateFlag = 1, .newerVersion = true};
// The ordinary main-window start: feeds, runtime, shortcuts and the active statistic come before
// the window.
const std::vector<std::string> kMainPath{"network", "buttonFeed", "tipsFeed",    "subProcess",
                                         "runtime", "shortcuts",  "stat:Active", "mainWindow"};
// Once the updater starts, the runtime never starts and only the update statistic is sent.
const std::vector<std::string> kUpdatePath{"network",     "buttonFeed",   "tipsFeed",
                                           "checkUpdate", "startUpdater", "stat:Update"};

// Page roles (/newgm, /gmhall) and browser children set recovers to false and skip install
// recovery. Portal, unknown argument, install and uninstall never check for updates. InitInstance
// returns true only in rows that log frame with frameCreated true. A /newgm whose handle parses to
// 0 stops right after the network check, and with no network a login shows its box only while its
// owner window exists.
const StartupCase kCases[] = {
    {"NoArgument", {}, {}, false, kMainPath},
    {"Shortcut", {"/vekD"}, {}, false, kMainPath},
    {"ProtocolAddress", {"vekvantor://x"}, {}, false, kMainPath},
    {"NoNetwork",
     {"/vekD"},
     {.network = false},
     false,
     {"network", "box:Vektra:0:当前网络不可用，请检查网络连接是否正常！"}},
    // A login whose main window went while it started ends without a box nobody would answer.
    {"NoNetworkInALoginWhoseMainWindowHasGone",
     {"/newgm", "/1234", "/0"},
     {.network = false, .ownerExists = false},
     false,
     {"network", "exists:1234"},
     false},
    {"NoNetworkInALoginWithItsMainWindow",
     {"/newgm", "/1234", "/0"},
     {.network = false},
     false,
     {"network", "exists:1234", "box:Vektra:0:当前网络不可用，请检查网络连接是否正常！"},
     false},
    {"NoNetworkInBrowserChild",
     {"--type=renderer"},
     {.network = false},
     false,
     {"network", "box:Vektra:0:当前网络不可用，请检查网络连接是否正常！"},
     false},
    {"UpdateTakesOver", {"/vekD"}, kUpdateWaiting, false, kUpdatePath},
    {"UpdateOnPlainStart", {}, kUpdateWaiting, false, kUpdatePath},
    // The player is told, and the installed version opens.
    {"UpdaterCannotStart",
     {},
     {.updateFlag = 1, .newerVersion = true, .updaterStarts = false},
     false,
     {"network", "buttonFeed", "tipsFeed", "checkUpdate", "startUpdater", "subProcess", "runtime",
      "shortcuts", "stat:Active", "mainWindow"}},
    {"NoNewerVersion",
     {},
     {.updateFlag = 1},
     false,
     {"network", "buttonFeed", "tipsFeed", "checkUpdate", "subProcess", "runtime", "shortcuts", "stat:Active",
      "mainWindow"}},
    {"UpdateFlagNotExactlyOne", {}, {.updateFlag = 2, .newerVersion = true}, false, kMainPath},
    {"UnknownArgumentNoStatisticsNoUpdate",
     {"/tmp/file.txt"},
     kUpdateWaiting,
     false,
     {"network", "buttonFeed", "tipsFeed", "subProcess", "runtime", "mainWindow"}},
    {"PortalNeverUpdates",
     {"/webvantorD"},
     kUpdateWaiting,
     false,
     {"network", "buttonFeed", "tipsFeed", "subProcess", "runtime",
      "open:" + endpoints::portalStartPage().toStdString(), "stat:Portal"}},
    {"Installed", {"/Installed"}, kUpdateWaiting, false, {"network", "shortcuts", "stat:Install"}},
    {"UpdateSwitchInstalls", {"/update"}, {}, false, {"network", "shortcuts", "stat:Install"}},
    {"Uninstall",
     {"/uninst"},
     kUpdateWaiting,
     false,
     {"network", "uninstallCleanUp", "stat:Uninstall", "endCopies"}},
    {"BrowserChildFetchesNothing",
     {"--type=renderer"},
     {.updateFlag = 1, .newerVersion = true, .subProcess = 0},
     false,
     {"network", "subProcess"},
     false},
    // Switches the runtime does not take as its own, in any letter case: the process still ends.
    {"BrowserChildTheRuntimeDeclines",
     {"--TYPE=utility"},
     kUpdateWaiting,
     false,
     {"network", "subProcess"},
     false},
    {"RendererInMixedCase", {"--Type=Renderer"}, {}, false, {"network", "subProcess"}, false},
    {"GpuProcessInMixedCase", {"--type=GPU-Process"}, {}, false, {"network", "subProcess"}, false},
    // Where a hidden launcher is brought back, the start ends there, whatever waits.
    {"HiddenLauncherShownInstead",
     {"/vekD"},
     {.updateFlag = 1, .newerVersion = true, .hiddenLauncher = true},
     false,
     {"network", "shownHidden"}},
    {"HiddenLauncherForAnUnknownArgument",
     {"/tmp/file.txt"},
     {.hiddenLauncher = true},
     false,
     {"network", "shownHidden"}},
    {"HiddenLauncherNotForAPageRole",
     {"/gmhall", "/99"},
     {.hiddenLauncher = true},
     true,
     {"network", "buttonFeed", "tipsFeed", "subProcess", "runtime", "frame"},
     false},
    {"NewGameLogin",
     {"/newgm", "/1234", "/2"},
     kUpdateWaiting,
     true,
     {"network", "buttonFeed", "tipsFeed", "subProcess", "runtime", "login", "frame"},
     false},
    {"NewGameCancelled",
     {"/newgm", "/1234", "/2"},
     {.loginResult = IDCANCEL},
     false,
     {"network", "buttonFeed", "tipsFeed", "subProcess", "runtime", "login", "closeOwner:1234"},
     false},
    {"NewGameWithoutOwnerEnds", {"/newgm", "/x", "/2"}, {}, false, {"network"}, false},
    {"GameHall",
     {"/gmhall", "/99"},
     {},
     true,
     {"network", "buttonFeed", "tipsFeed", "subProcess", "runtime", "frame"},
     false},
    {"GameHallFrameFails",
     {"/gmhall", "/99"},
     {.frameCreated = false},
     false,
     {"network", "buttonFeed", "tipsFeed", "subProcess", "runtime", "frame"},
     false},
    {"RuntimeSubProcessEnds",
     {},
     {.subProcess = 0},
     false,
     {"network", "buttonFeed", "tipsFeed", "subProcess"}},
    // The process then runs its own files again; were it to go on, it would go on as usual.
    {"InterruptedInstallRecoveredFirst", {"/vekD"}, {.interruptedInstall = true}, false, kMainPath},
};

INSTANTIATE_TEST_SUITE_P(Roles, StartupTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Browser children never create the two events, while a main role creates them unset; ExitInstance
// returns 0, releases them and shuts the runtime down as its last step.
TEST(Startup, BrowserChildCreatesNoEventsAndExitReleasesThem) {
    // One recorder serves both apps, so the last step checked is the one ExitInstance logged.
    RecordingServices recorder({});
    COraven3App child({"vek", "--type=gpu-process"}, recorder.services());
    child.InitInstance();
    EXPECT_EQ(child.m_hUrlCopied, nullptr);
    EXPECT_EQ(child.m_hRequestDone, nullptr);

    COraven3App main({"vek", "/Installed"}, recorder.services());
    main.InitInstance();
    ASSERT_NE(main.m_hUrlCopied, nullptr);
    EXPECT_FALSE(main.m_hUrlCopied->isSet());
    EXPECT_EQ(main.ExitInstance(), 0);
    EXPECT_EQ(main.m_hUrlCopied, nullptr);
    EXPECT_EQ(recorder.steps().back(), "shutdown");
}

// A build without some parts: the main window still opens, the page roles end.
struct PartialBuildCase {
    const char* name;
    QStringList arguments;
    // Names of services to set to null; a name the loop does not know is ignored.
    std::vector<const char*> missing;
    bool result;
    std::vector<std::string> steps;
};

void PrintTo(const PartialBuildCase& row, std::ostream* out) {
    *out << row.name;
}

class PartialBuild : public testing::TestWithParam<PartialBuildCase> {};

TEST_P(PartialBuild, SkipsWhatItLacksUnlessTheRoleNeedsIt) {
    const PartialBuildCase& row = GetParam();
    RecordingServices recorder({});
    StartupServices services = recorder.services();
    // Recovery and crash handlers are always absent here, so the expected steps start at ui.
    services.recoverInterruptedInstall = nullptr;
    services.installCrashHandlers = nullptr;
    // Each name is copied into a std::string so the comparisons below compare text rather than
    // pointers.
    for (const std::string missing : row.missing) {
        if (missing == "runtime") {
            services.initialiseBrowserRuntime = nullptr;
        } else if (missing == "feeds") {
            services.fetchButtonFeed = nullptr;
            services.fetchTipsFeed = nullptr;
        } else if (missing == "statistics") {
            services.sendStatistic = nullptr;
        } else if (missing == "shell") {
            services.refreshShortcutsAndProtocol = nullptr;
        } else if (missing == "update") {
            services.checkForUpdate = nullptr;
        } else if (missing == "login") {
            services.runLoginBackground = nullptr;
        }
    }
    COraven3App app(QStringList{"vek"} + row.arguments, std::move(services));
    EXPECT_EQ(app.InitInstance(), row.result);
    std::vector<std::string> expected{"ui"};
    expected.insert(expected.end(), row.steps.begin(), row.steps.end());
    EXPECT_EQ(recorder.steps(), expected);
}

// A main-window role skips each absent service and still opens its window. Login and hall stop
// right after the feeds when the runtime is absent, and a login without its login service stops
// once the runtime has started. A browser child without the runtime stops after the network check,
// before any sub-process runs.
const PartialBuildCase kPartialBuilds[] = {
    {"MainWindowWithoutRuntime",
     {"/vekD"},
     {"runtime"},
     false,
     {"network", "buttonFeed", "tipsFeed", "shortcuts", "stat:Active", "mainWindow"}},
    {"MainWindowWithoutAnyService",
     {},
     {"runtime", "feeds", "statistics", "shell", "update"},
     false,
     {"network", "mainWindow"}},
    {"UnknownArgumentWithoutRuntime",
     {"/tmp/file.txt"},
     {"runtime"},
     false,
     {"network", "buttonFeed", "tipsFeed", "mainWindow"}},
    {"LoginNeedsTheRuntime",
     {"/newgm", "/1234", "/0"},
     {"runtime"},
     false,
     {"network", "buttonFeed", "tipsFeed"}},
    {"LoginNeedsItsWindow",
     {"/newgm", "/1234", "/0"},
     {"login"},
     false,
     {"network", "buttonFeed", "tipsFeed", "subProcess", "runtime"}},
    {"HallNeedsTheRuntime", {"/gmhall", "/99"}, {"runtime"}, false, {"network", "buttonFeed", "tipsFeed"}},
    {"BrowserChildNeedsTheRuntime", {"--type=renderer"}, {"runtime"}, false, {"network"}},
    {"InstallWithoutStatistics", {"/Installed"}, {"statistics"}, false, {"network", "shortcuts"}},
};

INSTANTIATE_TEST_SUITE_P(Builds, PartialBuild, testing::ValuesIn(kPartialBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
