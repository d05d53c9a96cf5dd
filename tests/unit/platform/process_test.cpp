/*
 * Exercises platform/process. startDetachedProcess runs a program with an argument line that it
 * splits itself, at normal or idle priority. It returns a StartedProcess that holds either the pid
 * or the child's errno. The other functions find, probe and terminate processes by pid or by image
 * path. Tests start a small shell recorder or sleep from a TempHome, then read /proc to check what
 * the child inherited and that it was reaped rather than left as a zombie.
 */
#include "platform/process.h"

#include "TempHome.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    // Empty when the file cannot be opened, so a process that has vanished reads as no content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A /proc entry lasts until its process is reaped, so once it is gone no zombie remains.
bool procEntryExists(qint64 pid) {
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Writes down, next to itself, how it was started; its pid comes last, once everything else
// is in place, and then it ends.
const QByteArray kRecorder = R"(#!/bin/sh
out=${0%/*}
for argument in "$@"; do printf '[%s]' "$argument"; done > "$out/args"
nice > "$out/nice"
echo $$ > "$out/pid.part" && mv "$out/pid.part" "$out/pid"
)";

class ProcessTest : public testing::Test {
protected:
    // Starts the recorder and waits until it has written everything down.
    StartedProcess record(const QString& arguments, ProcessPriority priority) {
        home.writeFile("recorder/record", kRecorder);
        const QString recorder = home.filePath("recorder/record");
        QFile::setPermissions(recorder, QFile::permissions(recorder) | QFile::ExeOwner);
        const StartedProcess started = startDetachedProcess(recorder, arguments, priority);
        if (started.ok()) {
            // Waited for only on success, since a failed start writes nothing.
            EXPECT_TRUE(waitUntil([&] { return QFile::exists(home.filePath("recorder/pid")); }, 10000, 10));
        }
        return started;
    }
    QString recorded(const QString& name) const {
        return QString::fromLocal8Bit(home.readFile("recorder/" + name));
    }

    TempHome home;
};

struct StartCase {
    const char* name;
    QString arguments;
    ProcessPriority priority;
    QString recordedArguments;
};

class StartDetachedProcess : public ProcessTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartDetachedProcess, RunsTheProgramWithSplitArgumentsAndReapsIt) {
    const StartCase& row = GetParam();
    const StartedProcess started = record(row.arguments, row.priority);
    ASSERT_TRUE(started.ok()) << "errno " << started.errorCode;
    EXPECT_EQ(started.errorCode, 0);

    EXPECT_EQ(recorded("pid").trimmed().toLongLong(), started.pid);
    EXPECT_EQ(recorded("args"), row.recordedArguments);
    // Idle must run at niceness 19, while Normal must keep this test's own niceness.
    const int niceness = row.priority == ProcessPriority::Idle ? 19 : getpriority(PRIO_PROCESS, 0);
    EXPECT_EQ(recorded("nice").trimmed().toInt(), niceness);
    // The child must be reaped for its /proc entry to go away.
    EXPECT_TRUE(waitUntil([&] { return !procEntryExists(started.pid); }, 10000, 10)) << "left a zombie";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StartDetachedProcess,
    testing::Values(StartCase{"NoArguments", "", ProcessPriority::Normal, ""},
                    StartCase{"UpdaterLineIdle", "http://h/p.zip 3014 Vektra vek", ProcessPriority::Idle,
                              "[http://h/p.zip][3014][Vektra][vek]"},
                    StartCase{"MissingAddressGivesThree", " 3014 Vektra vek", ProcessPriority::Idle,
                              "[3014][Vektra][vek]"},
                    StartCase{"QuotesAndBlanks", R"("a b" c\"d "e\\" f  'g h')", ProcessPriority::Normal,
                              R"([a b][c"d][e\][f]['g][h'])"},
                    StartCase{"FirstTokenTakenLiterally", R"(x\"y "p q")", ProcessPriority::Normal,
                              R"([x\"y][p q])"}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(ProcessTest, ChildKeepsEnvironmentAndFolderButNoFilesOrSignalSettings) {
    home.writeFile("leak-marker", "open in the launcher");
    // Opened without O_CLOEXEC, so the child would inherit it unless startDetachedProcess closes
    // it.
    const int leaked = open(QFile::encodeName(home.filePath("leak-marker")).constData(), O_RDONLY);
    ASSERT_GE(leaked, 0);
    qputenv("VEK_PROCESS_TEST", "kept value");
    struct sigaction ignore {};
    struct sigaction previousAction {};
    ignore.sa_handler = SIG_IGN;
    // An ignored SIGUSR1 and a blocked SIGUSR2 survive exec unless they are reset, so the child's
    // SigIgn and SigBlk lines show whether they were.
    sigaction(SIGUSR1, &ignore, &previousAction);
    sigset_t blocked;
    sigset_t previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);

    // sleep leaves its signal settings alone, so /proc shows exactly what it was started with.
    const StartedProcess started = startDetachedProcess("/bin/sleep", "30", ProcessPriority::Normal);

    // Everything is restored right after the start, so the assertions below and later tests run
    // with the usual settings.
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGUSR1, &previousAction, nullptr);
    qunsetenv("VEK_PROCESS_TEST");
    close(leaked);
    ASSERT_TRUE(started.ok()) << "errno " << started.errorCode;

    const QString proc = QStringLiteral("/proc/%1/").arg(started.pid);
    EXPECT_TRUE(readAll(proc + "environ").split('\0').contains("VEK_PROCESS_TEST=kept value"));
    EXPECT_EQ(QFileInfo(proc + "cwd").symLinkTarget(), QDir::current().canonicalPath());
    // The loader holds libraries open for a moment after exec; a leaked descriptor stays.
    const auto inheritedDescriptors = [&] {
        QStringList targets;
        const QDir folder(proc + "fd");
        for (const QString& fd : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (fd != "0" && fd != "1" && fd != "2") {
                targets.append(fd + " -> " + QFileInfo(folder.filePath(fd)).symLinkTarget());
            }
        }
        return targets;
    };
    EXPECT_TRUE(waitUntil([&] { return inheritedDescriptors().isEmpty(); }, 10000, 10))
        << inheritedDescriptors().join(", ").toStdString();
    const QByteArray status = readAll(proc + "status");
    // All-zero masks mean nothing is blocked or ignored in the child.
    EXPECT_TRUE(status.contains("\nSigBlk:\t0000000000000000\n")) << status.toStdString();
    EXPECT_TRUE(status.contains("\nSigIgn:\t0000000000000000\n")) << status.toStdString();

    EXPECT_TRUE(terminateProcess(started.pid));
    EXPECT_TRUE(waitUntil([&] { return !procEntryExists(started.pid); }, 10000, 10));
}

struct FailureCase {
    const char* name;
    QByteArray content;  // null: the program file does not exist
    bool executable;
    // The errno the start must report.
    int errorCode;
};

class StartFailure : public ProcessTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(StartFailure, ReportsTheChildsErrno) {
    const FailureCase& row = GetParam();
    const QString program = home.filePath("program");
    if (!row.content.isNull()) {
        home.writeFile("program", row.content);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner |
                                           (row.executable ? QFile::ExeOwner : QFile::Permissions()));
    }

    const StartedProcess started = startDetachedProcess(program, "arg", ProcessPriority::Normal);

    EXPECT_FALSE(started.ok());
    EXPECT_EQ(started.pid, 0);
    // The child's errno must come back: ENOENT for a missing program or a missing interpreter, and
    // EACCES for a file without the execute bit.
    EXPECT_EQ(started.errorCode, row.errorCode);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StartFailure,
    testing::Values(FailureCase{"Missing", QByteArray(), false, ENOENT},
                    FailureCase{"NotExecutable", "#!/bin/sh\n", false, EACCES},
                    FailureCase{"MissingInterpreter", "#!/absent/interpreter\n", true, ENOENT}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ProcessTest, RunningCopyIsFoundByImageAndTerminated) {
    ASSERT_TRUE(QDir().mkpath(home.filePath("images")));
    // A private copy of sleep, so that a search by image finds only this child.
    ASSERT_TRUE(QFile::copy("/bin/sleep", home.filePath("images/sleeper")));
    // The canonical path is the form processImagePath must report and processesRunningImage must
    // match.
    const QString image = QFileInfo(home.filePath("images/sleeper")).canonicalFilePath();

    const StartedProcess started = startDetachedProcess(image, "30", ProcessPriority::Normal);
    ASSERT_TRUE(started.ok()) << "errno " << started.errorCode;

    EXPECT_EQ(processImagePath(started.pid), image);
    EXPECT_EQ(processesRunningImage(image), QList<qint64>{started.pid});
    EXPECT_TRUE(isProcessAlive(started.pid));
    EXPECT_TRUE(terminateProcess(started.pid));
    EXPECT_TRUE(waitUntil([&] { return !isProcessAlive(started.pid); }, 10000, 10));
    EXPECT_TRUE(waitUntil([&] { return !procEntryExists(started.pid); }, 10000, 10)) << "left a zombie";
    EXPECT_TRUE(processesRunningImage(image).isEmpty());
    // Once the process is gone, terminating its pid reports false.
    EXPECT_FALSE(terminateProcess(started.pid));
}

TEST_F(ProcessTest, PidsThatNameNoProcessAreNeverSignalled) {
    // 2^32 would become 0 as a pid_t, which kill() reads as "my whole process group".
    for (const qint64 pid : {qint64(0), qint64(1) << 32}) {
        EXPECT_FALSE(isProcessAlive(pid)) << pid;
        EXPECT_FALSE(terminateProcess(pid)) << pid;
        EXPECT_TRUE(processImagePath(pid).isEmpty()) << pid;
    }
    // An empty image path matches no process.
    EXPECT_TRUE(processesRunningImage(QString()).isEmpty());
}

}  // namespace
