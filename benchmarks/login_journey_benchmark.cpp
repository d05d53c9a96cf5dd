// How long a player waits on the way into the game, through the launcher or through a minimal
// Qt WebEngine program (plain_webengine) doing the same: from starting the program to the login
// page's load end, and from the login page's "loadgame" command to the game page's load end;
// then the memory of the process that shows the game with its engine helpers. One run starts
// one program once, in a HOME of its own; login_journey_benchmark.sh runs it several times in
// both ways and compares the medians.
//
//   login_journey_benchmark --requests=FILE (--vek=PROGRAM | --plain=PROGRAM --login=ADDRESS)
//                           [--plain-argument=ARGUMENT] [--plain-nice=N] [--settle-ms=N]
//                           [--timeout-ms=N] [--flags-out=FILE]
//
// The pages (benchmarks/login_journey/) fetch /beacon.txt?stage=NAME on their load event and
// just before the command; the publisher simulator, started with --log FILE, writes each
// request with its time on the monotonic clock. That clock is every instant here: this
// program's own when it starts the program, the simulator's for the beacons, and the programs'
// diagnostics (%{time boot}) for the steps between, which show where the time goes.
// --flags-out writes the engine switches the launcher gave its page process, less its own
// folders and log, for the plain program's runs. The plain program gets what is in
// QTWEBENGINE_CHROMIUM_FLAGS and runs without the engine's sandbox, as the launcher does;
// --plain-nice runs it at that niceness, as the launcher runs its page process.
//
// One line on standard output, fields name=value: program; login_ms (start -> login page's
// load end); game_ms (command -> game page's load end); page_pss_kib, page_unique_kib (its
// physical pages, each once; -1 without root) and page_processes, of the process that shows
// the game with its engine helpers, settle-ms after the load end; main_pss_kib (the launcher's
// main window process; 0 for the plain program); page_nice (the niceness of the process that
// shows the game); foreign_engines (other processes mapping the engine, which lowers PSS);
// load (the 1-minute load average); busy_processors (how many processors were busy on average,
// by anyone, from the start to the game page's load end); login_view, game_view and game_view_later (each
// page's size as it loaded, and the game page's a second later); at_STEP (ms from start) and after_STEP (ms
// from the command) for each step a program reported; then each page process's role and PSS. Exit status 1
// when the journey did not finish.
#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <span>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 25;
constexpr int kEndTimeoutMs = 10000;

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Options {
    QString vek;
    QString plain;
    QString login;
    QString plainArgument;
    QString requests;
    QString flagsOut;
    int plainNice = 0;
    int settleMs = 2000;
    int timeoutMs = 90000;
};

std::optional<Options> parseOptions(const QStringList& arguments) {
    Options options;
    const QMap<QString, QString*> texts{
        {"--vek", &options.vek},           {"--plain", &options.plain},
        {"--login", &options.login},       {"--plain-argument", &options.plainArgument},
        {"--requests", &options.requests}, {"--flags-out", &options.flagsOut}};
    const QMap<QString, int*> numbers{{"--plain-nice", &options.plainNice},
                                      {"--settle-ms", &options.settleMs},
                                      {"--timeout-ms", &options.timeoutMs}};
    for (const QString& argument : arguments.mid(1)) {
        const QString name = argument.section(u'=', 0, 0);
        const QString value = argument.section(u'=', 1);
        bool number = true;
        if (texts.contains(name)) {
            *texts.value(name) = value;
        } else if (numbers.contains(name)) {
            *numbers.value(name) = value.toInt(&number);
        }
        if (!number || (!texts.contains(name) && !numbers.contains(name))) {
            std::fprintf(stderr, "unknown argument: %s\n", qPrintable(argument));
            return std::nullopt;
        }
    }
    if (options.requests.isEmpty() || options.vek.isEmpty() == options.plain.isEmpty() ||
        (!options.plain.isEmpty() && options.login.isEmpty())) {
        std::fprintf(stderr, "usage: see the first lines of login_journey_benchmark.cpp\n");
        return std::nullopt;
    }
    return options;
}

// ---- the steps the programs report ----

// One diagnostic line as the programs print it with kMessagePattern.
struct Diagnostic {
    qint64 ns = 0;
    qint64 pid = 0;
    QString category;
    QString message;
};

constexpr char kMessagePattern[] = "%{time boot} %{pid} %{category}: %{message}";
// The launcher's own categories, the plain program's, and the engine's start.
constexpr char kLoggingRules[] = "vek.*=true;plain=true;qt.webenginecontext=true";

std::optional<Diagnostic> parseDiagnostic(const QString& line) {
    // "%6d.%03d": seconds and milliseconds on the monotonic clock.
    const QStringList words = line.trimmed().split(u' ');
    const qsizetype colon = line.indexOf(QLatin1String(": "));
    if (words.size() < 3 || colon < 0 || !words[0].contains(u'.')) {
        return std::nullopt;
    }
    bool secondsOk = false;
    bool millisecondsOk = false;
    bool pidOk = false;
    const qint64 seconds = words[0].section(u'.', 0, 0).toLongLong(&secondsOk);
    const qint64 milliseconds = words[0].section(u'.', 1).toLongLong(&millisecondsOk);
    const qint64 pid = words[1].toLongLong(&pidOk);
    if (!secondsOk || !millisecondsOk || !pidOk) {
        return std::nullopt;
    }
    return Diagnostic{(seconds * 1000 + milliseconds) * 1000000, pid, words[2].chopped(1),
                      line.mid(colon + 2)};
}

// A step is the first line of its category from its process whose message contains the text;
// a step after the command counts from the command.
struct Step {
    const char* name;
    bool pageProcess;
    const char* category;
    const char* text;
    bool afterCommand;
};

// The launcher's main window process starts the login process, which becomes the page process.
constexpr Step kLauncherSteps[] = {
    {"main", false, "vek.launcher", "installed version", false},
    {"main_ready", false, "vek.startup", "start mode", false},
    {"login_started", false, "vek.mainwindow", "login process", false},
    {"login", true, "vek.launcher", "installed version", false},
    {"login_ready", true, "vek.startup", "page role", false},
    {"engine", true, "qt.webenginecontext", "", false},
    {"login_loaded", true, "vek.loginpages", "", false},
    {"accepted", false, "vek.mainwindow", "accepted", true},
    {"frame", true, "vek.frame", "", true},
    {"browser", true, "vek.gameview", "created", true},
};

constexpr Step kPlainSteps[] = {
    {"main", false, "plain", "started", false},
    {"main_ready", false, "plain", "application", false},
    {"engine", false, "qt.webenginecontext", "", false},
    {"view", false, "plain", "login view", false},
    {"login_loaded", false, "plain", "loaded login", false},
    {"game_view", false, "plain", "game view", true},
    {"game_loaded", false, "plain", "loaded game", true},
};

std::span<const Step> stepsOf(bool launcher) {
    return launcher ? std::span<const Step>(kLauncherSteps) : std::span<const Step>(kPlainSteps);
}

// ---- processes and their memory ----

struct ProcessInfo {
    qint64 parent = -1;
    int nice = 0;
};

// Parent and niceness from /proc/<pid>/stat; the name in parentheses may hold blanks, the fields
// after it do not.
std::optional<ProcessInfo> processInfo(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 17 || fields[0] == "Z" || fields[0] == "X") {
        return std::nullopt;
    }
    return ProcessInfo{fields[1].toLongLong(), fields[16].toInt()};
}

QList<qint64> allProcesses() {
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number) {
            pids.append(pid);
        }
    }
    return pids;
}

QByteArray commandLine(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray helperRole(qint64 pid) {
    QByteArray role = "program";
    for (const QByteArray& word : commandLine(pid).split('\0')) {
        if (word.startsWith("--type=")) {
            role = word.mid(7);
        } else if (word.startsWith("--utility-sub-type=")) {
            role += ':' + word.mid(word.lastIndexOf('.') + 1);
        }
    }
    return role;
}

struct TreeMember {
    qint64 pid;
    QByteArray role;
    qint64 pssKib;
};

// A process and all its descendants: the engine's helpers are its children, the renderers the
// zygote's, and a renderer keeps the zygote's command line. Empty for no process: pid 0 would
// stand for the kernel's own tree.
QList<TreeMember> processTree(qint64 root, const QByteArray& rootRole) {
    if (root <= 1) {
        return {};
    }
    QMap<qint64, QList<qint64>> children;
    for (const qint64 pid : allProcesses()) {
        if (const std::optional<ProcessInfo> info = processInfo(pid)) {
            children[info->parent].append(pid);
        }
    }
    QList<TreeMember> tree;
    QList<QPair<qint64, QByteArray>> pending{{root, rootRole}};
    while (!pending.isEmpty()) {
        const auto [pid, given] = pending.takeFirst();
        const QByteArray role = given.isEmpty() ? helperRole(pid) : given;
        tree.append({pid, role, PssKib(pid)});
        for (const qint64 child : children.value(pid)) {
            pending.append({child, role == "zygote" ? QByteArray("renderer") : QByteArray()});
        }
    }
    return tree;
}

// Processes outside the run that map the engine's library: PSS then credits part of its pages
// to them, and the run's sums come out too low.
int foreignEngineProcesses(const QSet<qint64>& own) {
    int foreign = 0;
    for (const qint64 pid : allProcesses()) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        if (!own.contains(pid) && pid != QCoreApplication::applicationPid() &&
            maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore")) {
            ++foreign;
        }
    }
    return foreign;
}

// Processor time spent by everything on the machine, and time passed, in clock ticks.
struct ProcessorTicks {
    qint64 busy = 0;
    qint64 all = 0;
};

ProcessorTicks processorTicks() {
    QFile file(QStringLiteral("/proc/stat"));
    ProcessorTicks ticks;
    if (!file.open(QIODevice::ReadOnly)) {
        return ticks;
    }
    // "cpu  user nice system idle iowait irq softirq steal ..."
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
        ticks.all += fields[i].toLongLong();
        if (i != 4 && i != 5) {
            ticks.busy += fields[i].toLongLong();
        }
    }
    return ticks;
}

QByteArray loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("?");
}

// The launcher's engine switches, from the page process's start: less the folder of its own
// data and its log switches, which name this run's HOME and the launcher's log file.
QByteArray launcherEngineFlags(qint64 pagePid) {
    QFile file(QStringLiteral("/proc/%1/environ").arg(pagePid));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray& variable : file.readAll().split('\0')) {
        if (!variable.startsWith("QTWEBENGINE_CHROMIUM_FLAGS=")) {
            continue;
        }
        QStringList kept;
        const QString flags = QString::fromLocal8Bit(variable.mid(variable.indexOf('=') + 1));
        for (const QString& flag : QProcess::splitCommand(flags)) {
            if (flag.startsWith(QLatin1String("--user-data-dir=")) ||
                flag == QLatin1String("--enable-logging") || flag.startsWith(QLatin1String("--log-level="))) {
                continue;
            }
            kept.append(flag.contains(u' ') ? u'"' + flag + u'"' : flag);
        }
        return kept.join(u' ').toLocal8Bit();
    }
    return {};
}

// ---- one run ----

class Run {
public:
    Run(Options options, QString home) : m_options(std::move(options)), m_home(std::move(home)) {}

    bool start() {
        QFile requests(m_options.requests);
        if (!requests.open(QIODevice::ReadOnly)) {
            return fail("cannot read " + m_options.requests);
        }
        m_requestsOffset = requests.size();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const auto homeFolder = [&](const char* name, const QString& relative) {
            const QString folder = relative.isEmpty() ? m_home : m_home + u'/' + relative;
            QDir().mkpath(folder);
            environment.insert(QString::fromLatin1(name), folder);
        };
        homeFolder("HOME", {});
        homeFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
        homeFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
        homeFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
        homeFolder("XDG_RUNTIME_DIR", QStringLiteral("run"));
        homeFolder("TMPDIR", QStringLiteral("tmp"));
        QFile::setPermissions(m_home + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(kLoggingRules));
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QString::fromLatin1(kMessagePattern));
        QStringList arguments;
        if (launcher()) {
            // The launcher chooses its own; switches left over from elsewhere would skew it.
            environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
            environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
            m_process.setProgram(m_options.vek);
        } else {
            environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
            m_process.setProgram(m_options.plain);
            arguments << m_options.login;
            if (!m_options.plainArgument.isEmpty()) {
                arguments << m_options.plainArgument;
            }
            if (m_options.plainNice != 0) {
                m_process.setChildProcessModifier(
                    [nice = m_options.plainNice] { setpriority(PRIO_PROCESS, 0, nice); });
            }
        }
        m_process.setArguments(arguments);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { readDiagnostics(); });
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        QObject::connect(&m_deadline, &QTimer::timeout,
                         [this] { fail(QStringLiteral("the journey did not finish in time")); });

        m_startTicks = processorTicks();
        m_startNs = monotonicNs();
        m_process.start();
        if (!m_process.waitForStarted()) {
            return fail("cannot start " + m_process.program() + ": " + m_process.errorString());
        }
        m_deadline.setSingleShot(true);
        m_deadline.start(m_options.timeoutMs);
        m_poll.start(kPollMs);
        return true;
    }

    int status() const { return m_status; }

private:
    bool launcher() const { return !m_options.vek.isEmpty(); }

    // How many processors were busy on average, with this run's processes or anyone else's, from
    // the start to the game page's load end: well above what a quiet machine shows, the run
    // competed with other work.
    double busyProcessors() const {
        const qint64 all = m_journeyTicks.all - m_startTicks.all;
        const long processors = sysconf(_SC_NPROCESSORS_ONLN);
        return all > 0 ? double(m_journeyTicks.busy - m_startTicks.busy) / double(all) * double(processors)
                       : 0;
    }

    bool fail(const QString& why) {
        if (m_ending) {
            return false;
        }
        std::fprintf(stderr, "%s\n", qPrintable(why));
        readDiagnostics();
        std::fprintf(stderr, "the program's diagnostics:\n%s\n", qPrintable(m_diagnostics.right(6000)));
        m_status = 1;
        end(processTree(m_process.processId(), "program"));
        return false;
    }

    void readDiagnostics() {
        m_partialLine += QString::fromLocal8Bit(m_process.readAllStandardError());
        const qsizetype lastBreak = m_partialLine.lastIndexOf(u'\n');
        if (lastBreak < 0) {
            return;
        }
        const QString complete = m_partialLine.left(lastBreak);
        m_partialLine = m_partialLine.mid(lastBreak + 1);
        m_diagnostics += complete + u'\n';
        for (const QString& line : complete.split(u'\n')) {
            if (const std::optional<Diagnostic> diagnostic = parseDiagnostic(line)) {
                noteStep(*diagnostic);
            }
        }
    }

    void noteStep(const Diagnostic& diagnostic) {
        const bool fromMain = diagnostic.pid == m_process.processId();
        for (const Step& step : stepsOf(launcher())) {
            if (step.pageProcess == fromMain || m_steps.contains(step.name) ||
                diagnostic.category != QLatin1String(step.category) ||
                !diagnostic.message.contains(QLatin1String(step.text))) {
                continue;
            }
            m_steps.insert(step.name, diagnostic.ns);
            return;
        }
    }

    void poll() {
        readBeacons();
        if (m_process.state() == QProcess::NotRunning) {
            fail(QStringLiteral("the program ended before the game page had loaded"));
            return;
        }
        if (m_beacons.contains(QStringLiteral("game-load")) && !m_settling) {
            m_settling = true;
            m_journeyTicks = processorTicks();
            m_poll.stop();
            QTimer::singleShot(m_options.settleMs, [this] { measure(); });
        }
    }

    // The beacons written since the run started.
    void readBeacons() {
        QFile requests(m_options.requests);
        if (requests.open(QIODevice::ReadOnly) && requests.seek(m_requestsOffset)) {
            const QByteArray fresh = requests.readAll();
            const qsizetype complete = fresh.lastIndexOf('\n') + 1;
            m_requestsOffset += complete;
            for (const QByteArray& line : fresh.left(complete).split('\n')) {
                const QJsonObject entry = QJsonDocument::fromJson(line).object();
                const QUrl target(QStringLiteral("http://host") + entry.value("path").toString());
                if (target.path() != QLatin1String("/beacon.txt")) {
                    continue;
                }
                const QUrlQuery query(target);
                const QString stage = query.queryItemValue(QStringLiteral("stage"));
                if (!m_beacons.contains(stage)) {
                    m_beacons.insert(stage, entry.value("monotonicNs").toInteger());
                    m_viewSizes.insert(stage, query.queryItemValue(QStringLiteral("size")));
                }
            }
        }
    }

    void measure() {
        if (m_ending) {
            return;
        }
        readDiagnostics();
        readBeacons();
        const qint64 main = m_process.processId();
        QList<TreeMember> page;
        qint64 mainPss = 0;
        QList<TreeMember> everything;
        if (launcher()) {
            everything = processTree(main, "main");
            m_pagePid = 0;
            for (const TreeMember& member : everything) {
                if (member.pid != main && processInfo(member.pid).value_or(ProcessInfo{}).parent == main &&
                    commandLine(member.pid).contains("/newgm")) {
                    m_pagePid = member.pid;
                }
            }
            page = processTree(m_pagePid, "browser");
            mainPss = PssKib(main);
        } else {
            m_pagePid = main;
            everything = page = processTree(main, "browser");
        }
        if (page.isEmpty() || !m_beacons.contains(QStringLiteral("login-load")) ||
            !m_beacons.contains(QStringLiteral("command"))) {
            fail(QStringLiteral("the journey's beacons or its page process are missing"));
            return;
        }
        QSet<qint64> own;
        for (const TreeMember& member : everything) {
            own.insert(member.pid);
        }
        qint64 pageTotal = 0;
        QByteArrayList roles;
        for (const TreeMember& member : page) {
            pageTotal += member.pssKib;
            roles << member.role + '=' + QByteArray::number(member.pssKib);
        }
        const qint64 commandNs = m_beacons.value(QStringLiteral("command"));
        const auto sinceStart = [&](qint64 ns) {
            return QByteArray::number(double(ns - m_startNs) / 1e6, 'f', 1);
        };
        const auto sinceCommand = [&](qint64 ns) {
            return QByteArray::number(double(ns - commandNs) / 1e6, 'f', 1);
        };
        QByteArrayList fields{
            QByteArray("program=") + (launcher() ? "vek" : "plain"),
            "login_ms=" + sinceStart(m_beacons.value(QStringLiteral("login-load"))),
            "game_ms=" + sinceCommand(m_beacons.value(QStringLiteral("game-load"))),
            "page_pss_kib=" + QByteArray::number(pageTotal),
            "page_unique_kib=" + QByteArray::number(UniqueKib(PidsOf(page))),
            "page_processes=" + QByteArray::number(page.size()),
            "main_pss_kib=" + QByteArray::number(mainPss),
            "page_nice=" + QByteArray::number(processInfo(m_pagePid).value_or(ProcessInfo{}).nice),
            "foreign_engines=" + QByteArray::number(foreignEngineProcesses(own)),
            "load=" + loadAverage(),
            "busy_processors=" + QByteArray::number(busyProcessors(), 'f', 2),
            "login_view=" + m_viewSizes.value(QStringLiteral("login-load")).toLatin1(),
            "game_view=" + m_viewSizes.value(QStringLiteral("game-load")).toLatin1(),
            "game_view_later=" + m_viewSizes.value(QStringLiteral("game-later")).toLatin1(),
        };
        for (const Step& step : stepsOf(launcher())) {
            if (m_steps.contains(step.name)) {
                const qint64 ns = m_steps.value(step.name);
                fields << (step.afterCommand ? "after_" : "at_") + QByteArray(step.name) + '=' +
                              (step.afterCommand ? sinceCommand(ns) : sinceStart(ns));
            }
        }
        std::printf("%s\n", (fields + roles).join(' ').constData());
        std::fflush(stdout);
        if (launcher() && !m_options.flagsOut.isEmpty()) {
            QFile flags(m_options.flagsOut);
            if (flags.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                flags.write(launcherEngineFlags(m_pagePid) + '\n');
            }
        }
        end(everything);
    }

    // Ends the program and waits until every process of the run has gone, so that the next run
    // finds no engine of this one still mapped.
    void end(const QList<TreeMember>& tree) {
        if (m_ending) {
            return;
        }
        m_ending = true;
        m_poll.stop();
        m_deadline.stop();
        m_process.terminate();
        m_process.waitForFinished(kEndTimeoutMs);
        const qint64 until = monotonicNs() + qint64(kEndTimeoutMs) * 1000000;
        const auto anyLeft = [&] {
            for (const TreeMember& member : tree) {
                if (processInfo(member.pid)) {
                    return true;
                }
            }
            return false;
        };
        while (anyLeft() && monotonicNs() < until) {
            QThread::msleep(20);
        }
        for (const TreeMember& member : tree) {
            if (member.pid > 1 && processInfo(member.pid)) {
                ::kill(static_cast<pid_t>(member.pid), SIGKILL);
            }
        }
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        QCoreApplication::exit(m_status);
    }

    Options m_options;
    QString m_home;
    QProcess m_process;
    QTimer m_poll;
    QTimer m_deadline;
    qint64 m_startNs = 0;
    ProcessorTicks m_startTicks;
    ProcessorTicks m_journeyTicks;
    qint64 m_requestsOffset = 0;
    qint64 m_pagePid = 0;
    QString m_partialLine;
    QString m_diagnostics;
    QMap<QString, qint64> m_steps;
    QMap<QString, qint64> m_beacons;
    // The page's own width x height as it loaded: the two programs' views must match.
    QMap<QString, QString> m_viewSizes;
    bool m_settling = false;
    bool m_ending = false;
    int m_status = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::optional<Options> options = parseOptions(application.arguments());
    if (!options) {
        return 2;
    }
    // A first start in both ways: no profile, cache or settings left by an earlier run.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/login-journey-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    Run run(*options, home.path());
    if (!run.start()) {
        return run.status();
    }
    return application.exec();
}
