// Crashes of a process that installed the launcher's crash handlers: the dump and the summary it
// leaves, the reporter it starts, and what a debugger makes of the dump.
#include "DebuggerView.h"
#include "StandIns.h"
#include "TempHome.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Upper bound for the agent to crash and end; crash() records a timeout as a failed expectation
// but still reads the exit code and status.
constexpr int kCrashTimeoutMs = 20000;
// The summary samples the processor for a second after the process has gone.
constexpr int kReportTimeoutMs = 20000;
// The helper is copied into the agent's folder; once it is removed from there, the crash leaves no
// dump folder contents.
const QString kHelper = QStringLiteral(VEK_PROGRAM_FOLDER "/vek-crash-helper");

// One parameter row: the failure kind passed to the agent, and the signal name that the debugger's
// stop reason must show for that kind.
struct CrashCase {
    const char* kind;
    const char* stopReason;
};

// Lets gtest name a failing row by its kind instead of printing the struct's raw bytes.
void PrintTo(const CrashCase& row, std::ostream* out) {
    *out << row.kind;
}

// A fixed prefix and then 64 random bits as 16 zero-padded hex digits, so each call gives a fresh
// string that can appear in a dump only if the process's memory was copied there. For example, 255
// gives "s3cret-00000000000000ff".
QString secret() {
    return QStringLiteral("s3cret-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QChar('0'));
}

class CrashReport : public testing::Test {
protected:
    // Each test gets fresh copies of the agent and the helper in one folder under its own
    // temporary home; a failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        m_folder = m_home.filePath("Program Files/vek");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VEK_CRASH_AGENT), m_folder + "/crash-agent"));
        ASSERT_TRUE(QFile::copy(kHelper, m_folder + "/vek-crash-helper"));
    }

    // A reporter that records its arguments, one per line, and then its niceness.
    void installReporter() {
        // The record is written to a .part file and then renamed, so AwaitRecord never reads it
        // half-written; the output of nice adds the reporter's niceness as the last line.
        ASSERT_TRUE(WriteScript(m_folder + "/Mendrel", "{ printf '%s\\n' \"$@\"; nice; } > '" +
                                                           reporterRecord().toUtf8() + ".part'\nmv '" +
                                                           reporterRecord().toUtf8() + ".part' '" +
                                                           reporterRecord().toUtf8() + "'\n"));
    }
    QString reporterRecord() const { return m_home.filePath("reporter-arguments"); }
    QString dumpFolder() const { return m_home.filePath("Documents/Vantor/dump"); }

    // Runs the agent to its end; its exit status.
    QProcess::ExitStatus crash(const QString& kind, const QStringList& extra = {}) {
        QProcess agent;
        agent.setProcessEnvironment(environmentWithSecret());
        agent.start(m_folder + "/crash-agent", QStringList{kind} + extra);
        EXPECT_TRUE(agent.waitForFinished(kCrashTimeoutMs)) << kind.toStdString();
        m_exitCode = agent.exitCode();
        return agent.exitStatus();
    }
    QProcessEnvironment environmentWithSecret() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This value must not appear in the dump, which the parameterised test checks.
        environment.insert("VEK_CRASH_TEST_SECRET", m_environmentSecret);
        return environment;
    }
    // The crash files' common path once both exist, else empty.
    QString awaitCrashFiles() {
        QString base;
        waitUntil(
            [&] {
                // A summary is taken as the crash's only while it is the one .txt file, and base
                // keeps the last such path.
                const QStringList summaries = QDir(dumpFolder()).entryList({"*.txt"}, QDir::Files);
                if (summaries.size() == 1) {
                    // chopped(4) drops ".txt", leaving the path shared by the .dmp and the .txt.
                    base = dumpFolder() + '/' + summaries.first().chopped(4);
                }
                // Polled every 50 ms: both files must exist and the summary must have content,
                // because the summary is finished only after the sampling.
                return !base.isEmpty() && QFile::exists(base + ".dmp") && QFile(base + ".txt").size() > 0;
            },
            kReportTimeoutMs, 50);
        return base;
    }
    TempHome m_home;
    QString m_folder;
    QString m_environmentSecret = secret();
    int m_exitCode = 0;
};

class EachWayToCrash : public CrashReport, public testing::WithParamInterface<CrashCase> {};

TEST_P(EachWayToCrash, LeavesDumpAndSummaryAndStartsTheReporter) {
    installReporter();
    const QString argumentSecret = secret();
    // The extra argument only puts a known string on the agent's command line, so the dump can be
    // searched for it.
    EXPECT_EQ(crash(GetParam().kind, {argumentSecret}), QProcess::CrashExit) << m_exitCode;

    const QString base = awaitCrashFiles();
    ASSERT_FALSE(base.isEmpty()) << QDir(dumpFolder()).entryList().join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression("/Dump_3\\.0\\.1\\.3_crash-agent_\\d{8}_\\d{6}$").match(base).hasMatch())
        << base.toStdString();
    // Expected: "/report", the five values from SetCrashIdentity, the base path, then the niceness
    // "19"; the final empty element comes from the record's trailing newline.
    const QStringList reporter = AwaitRecord(reporterRecord()).split('\n');
    EXPECT_EQ(reporter,
              (QStringList{"/report", "client", "Vektra", "vek", "3.0.1.3", "chrome", base, "19", ""}));

    QFile dump(base + ".dmp");
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray dumpBytes = dump.readAll();
    // "MDMP" is the minidump file signature.
    EXPECT_TRUE(dumpBytes.startsWith("MDMP"));
    EXPECT_FALSE(dumpBytes.contains(m_environmentSecret.toUtf8())) << "the environment is in the dump";
    EXPECT_FALSE(dumpBytes.contains(argumentSecret.toUtf8())) << "the command line is in the dump";
    // The abort message for an uncaught exception names the mangled type, so only the
    // uncaught-exception row may leave that text in the dump.
    EXPECT_EQ(dumpBytes.contains("uncaught exception of type St13runtime_error"),
              GetParam().kind == std::string("uncaught-exception"));

    QFile summaryFile(base + ".txt");
    ASSERT_TRUE(summaryFile.open(QIODevice::ReadOnly));
    // The summary is GB18030 text with CRLF line ends, and its process table header is in Chinese.
    const QString summary = QStringDecoder("GB18030").decode(summaryFile.readAll());
    EXPECT_TRUE(summary.startsWith("System Summary: \r\n\r\n")) << summary.left(200).toStdString();
    EXPECT_TRUE(summary.contains(
        "\r\nRunning Process: \r\n\r\n\"映像名称\",\"PID\",\"会话名\",\"会话#\",\"内存使用\","
        "\"状态\",\"用户名\",\"CPU时间\",\"窗口标题\",\"运行路径\"\r\n\r\n"))
        << summary.toStdString();

    // The stop reason must name the row's signal, and the backtrace must reach the frame where
    // every failure happens.
    const QString view = DebuggerView(base + ".dmp");
    EXPECT_TRUE(view.contains(QStringLiteral("stop reason = signal %1").arg(GetParam().stopReason)))
        << view.toStdString();
    EXPECT_TRUE(view.contains("crash_site_marker")) << view.toStdString();
}

INSTANTIATE_TEST_SUITE_P(CrashReport, EachWayToCrash,
                         testing::Values(CrashCase{"segv", "SIGSEGV"}, CrashCase{"abort", "SIGABRT"},
                                         CrashCase{"fpe", "SIGFPE"}, CrashCase{"pure-virtual", "SIGABRT"},
                                         CrashCase{"uncaught-exception", "SIGABRT"},
                                         CrashCase{"thread-stack-overflow", "SIGSEGV"},
                                         CrashCase{"segv-after-handlers-replaced", "SIGSEGV"}),
                         [](const testing::TestParamInfo<CrashCase>& info) {
                             // Parameter names may not contain '-', so "thread-stack-overflow"
                             // becomes "thread_stack_overflow".
                             std::string name = info.param.kind;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(CrashReport, WithoutTheReporterBothFilesAreStillWritten) {
    // No reporter script is installed here, yet the dump and the summary must still appear.
    EXPECT_EQ(crash("segv"), QProcess::CrashExit);
    EXPECT_FALSE(awaitCrashFiles().isEmpty());
}

TEST_F(CrashReport, WithoutTheHelperTheProcessStillEndsByItsSignalAndLeavesNothing) {
    ASSERT_TRUE(QFile::remove(m_folder + "/vek-crash-helper"));
    EXPECT_EQ(crash("segv"), QProcess::CrashExit) << m_exitCode;
    EXPECT_TRUE(QDir(dumpFolder()).isEmpty());
}

TEST_F(CrashReport, AnUnmakeableDumpFolderPutsTheFilesInTheCurrentFolder) {
    // A plain file where the folder belongs makes the dump folder impossible to create; the
    // working directory is the home, so the fallback files land there.
    m_home.writeFile("Documents/Vantor", "a file where the folder belongs");
    QProcess agent;
    agent.setWorkingDirectory(m_home.path());
    agent.start(m_folder + "/crash-agent", {"abort"});
    ASSERT_TRUE(agent.waitForFinished(kCrashTimeoutMs));
    EXPECT_EQ(agent.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(waitUntil(
        [&] {
            const QStringList files =
                QDir(m_home.path()).entryList({"Dump_3.0.1.3_crash-agent_*"}, QDir::Files);
            // QDir sorts by name by default, so the .txt file comes after the .dmp; a non-zero
            // size shows that the summary has been written.
            return files.size() == 2 && QFile(m_home.filePath(files.last())).size() > 0;
        },
        kReportTimeoutMs, 50))
        << QDir(m_home.path()).entryList().join(' ').toStdString();
}

}  // namespace
