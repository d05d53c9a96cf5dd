/*
 * Crashes a target process in each mode, writes a minidump of it and checks the result end to end.
 * The target carries random secrets in its arguments and environment. After dumping, no thread of
 * the target may still be traced, the hold time and file size must stay under limits, and the
 * header and stream set must be exact. Every thread, the exception, modules with build-ID records
 * and a memory list that skips the command line and environment are checked too. Finally lldb must
 * show the crash. Two failure cases check the status and errno WriteMinidump reports.
 */
#include "platform/crash/Minidump.h"
#include "platform/crash/MinidumpFormat.h"
#include "platform/crash/ProcessStat.h"

#include "CrashedTarget.h"
#include "DebuggerView.h"
#include "MinidumpFile.h"

#include "platform/crash/FileContents_linux.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Upper bounds: the dump file must stay under 2 MiB and the target may be held for under 100 ms.
constexpr std::uint64_t kMaxDumpBytes = 2 * 1024 * 1024;
constexpr std::uint64_t kMaxHeldMicroseconds = 100 * 1000;

std::string ReadText(const std::string& path) {
    return ReadFileContents(path).value_or(std::string());
}

// Sixteen hex digits from two 32-bit draws, so a secret found in a dump cannot be a leftover of an
// earlier run.
std::string RandomHex() {
    std::random_device random;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

// Each numeric entry under /proc/<pid>/task is a thread id; a process that is gone gives an empty
// set.
std::set<pid_t> ThreadsOf(pid_t pid) {
    std::set<pid_t> tids;
    DIR* directory = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (directory != nullptr) {
        while (const dirent* entry = readdir(directory)) {
            if (entry->d_name[0] != '.') {
                tids.insert(std::atoi(entry->d_name));
            }
        }
        closedir(directory);
    }
    return tids;
}

// A thread counts as traced unless its status shows a TracerPid of 0, so a status that cannot be
// read also counts as traced.
bool AnyThreadTraced(pid_t pid) {
    for (const pid_t tid : ThreadsOf(pid)) {
        const std::string status =
            ReadText("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status");
        if (status.find("TracerPid:\t0\n") == std::string::npos) {
            return true;
        }
    }
    return false;
}

// Half-open overlap between a dumped memory range and [begin, end).
bool Overlaps(const minidump::MemoryDescriptor& range, std::uint64_t begin, std::uint64_t end) {
    return range.startOfMemoryRange < end && begin < range.startOfMemoryRange + range.memory.dataSize;
}

struct CrashCase {
    const char* name;
    const char* mode;
    const char* crashFrame;
    const char* callerFrame;  // frame #1: only there when the stack was copied well enough to unwind
    // Whether the main thread's stack is shallow enough for its copy to reach the command line.
    bool mainStackReachesCommandLine;
};

void PrintTo(const CrashCase& c, std::ostream* out) {
    *out << c.name;
}

class MinidumpOfCrashedProcessTest : public testing::TestWithParam<CrashCase> {
protected:
    std::string dumpPath() const { return folder + "/crash.dmp"; }

    // mkdtemp replaces the XXXXXX in place, giving each test its own directory.
    std::string folder = [] {
        std::string pattern = testing::TempDir() + "minidump-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    // Random suffixes make each secret unique, so any match in the dump means that memory was
    // copied.
    const std::string argumentSecret = "vekvantor://login?token=argv" + RandomHex();
    const std::string environmentSecret = "env" + RandomHex();

    // The dump file is removed first, because rmdir only removes an empty directory.
    void TearDown() override {
        unlink(dumpPath().c_str());
        rmdir(folder.c_str());
    }
};

TEST_P(MinidumpOfCrashedProcessTest, DebuggerShowsTheCrashAndTheSecretsStayOut) {
    const CrashCase& c = GetParam();
    const CrashedTarget target(c.mode, argumentSecret, environmentSecret);
    ASSERT_TRUE(target.crashed());
    const CrashMessage& crash = target.crash();
    // The thread set and the command-line bounds are read before dumping, for comparison with what
    // the dump records.
    const std::set<pid_t> threadsBefore = ThreadsOf(crash.pid);
    const std::optional<ProcessStat> stat =
        ParseProcessStat(ReadText("/proc/" + std::to_string(crash.pid) + "/stat"));
    ASSERT_TRUE(stat);

    const MinidumpOutcome outcome = WriteMinidump(crash, dumpPath());
    ASSERT_TRUE(outcome.written()) << outcome.error;
    // Writing the dump must leave every thread of the target untraced afterwards.
    EXPECT_FALSE(AnyThreadTraced(crash.pid));
    EXPECT_LT(outcome.heldMicroseconds, kMaxHeldMicroseconds);
    const MinidumpFile dump(ReadText(dumpPath()));
    EXPECT_EQ(dump.bytes().size(), outcome.bytes);
    EXPECT_LT(dump.bytes().size(), kMaxDumpBytes);

    const minidump::Header header = dump.header();
    EXPECT_EQ(header.signature, minidump::kSignature);
    EXPECT_EQ(header.version, minidump::kVersion);
    EXPECT_EQ(header.flags, minidump::kNormalDump);
    // The header's timestamp is the crash time's seconds truncated to 32 bits.
    EXPECT_EQ(header.timeDateStamp, static_cast<std::uint32_t>(crash.time.tv_sec));
    std::set<std::uint32_t> streams;
    for (const minidump::Directory& entry : dump.directory()) {
        streams.insert(entry.streamType);
    }
    EXPECT_EQ(streams,
              (std::set<std::uint32_t>{minidump::kThreadListStream, minidump::kModuleListStream,
                                       minidump::kMemoryListStream, minidump::kExceptionStream,
                                       minidump::kSystemInfoStream, minidump::kMiscInfoStream,
                                       minidump::kLinuxMapsStream, minidump::kLinuxProcStatusStream,
                                       minidump::kLinuxLsbReleaseStream, minidump::kLinuxAuxvStream}));

    // The crashing thread must be listed first; every live thread must appear, with some stack and
    // a full amd64 context.
    const auto threads = dump.list<minidump::Thread>(minidump::kThreadListStream);
    ASSERT_FALSE(threads.empty());
    EXPECT_EQ(threads.front().threadId, static_cast<std::uint32_t>(crash.tid));
    std::set<pid_t> threadsDumped;
    for (const minidump::Thread& thread : threads) {
        threadsDumped.insert(static_cast<pid_t>(thread.threadId));
        EXPECT_GT(thread.stack.memory.dataSize, 0u) << thread.threadId;
        EXPECT_EQ(dump.at<minidump::ContextAmd64>(thread.threadContext.rva).contextFlags,
                  minidump::kContextAmd64Full);
    }
    EXPECT_EQ(threadsDumped, threadsBefore);

    // The exception stream records the signal number as its code, the signal's code as its flags
    // and the fault address. It must share its context with the first thread's.
    const auto exception = dump.at<minidump::ExceptionStream>(dump.stream(minidump::kExceptionStream).rva);
    EXPECT_EQ(exception.threadId, static_cast<std::uint32_t>(crash.tid));
    EXPECT_EQ(exception.exceptionRecord.exceptionCode, static_cast<std::uint32_t>(SIGSEGV));
    EXPECT_EQ(exception.exceptionRecord.exceptionFlags, static_cast<std::uint32_t>(crash.code));
    EXPECT_EQ(exception.exceptionRecord.exceptionAddress, crash.faultAddress);
    EXPECT_EQ(exception.threadContext.rva, threads.front().threadContext.rva);
    const auto context = dump.at<minidump::ContextAmd64>(exception.threadContext.rva);
    EXPECT_EQ(context.rip, static_cast<std::uint64_t>(crash.registers[REG_RIP]));
    EXPECT_EQ(context.rsp, static_cast<std::uint64_t>(crash.registers[REG_RSP]));

    const auto modules = dump.list<minidump::Module>(minidump::kModuleListStream);
    ASSERT_FALSE(modules.empty());
    char targetPath[PATH_MAX];
    // realpath resolves the target's configured path to the canonical form the module list is
    // expected to hold.
    ASSERT_NE(realpath(VEK_MINIDUMP_TARGET, targetPath), nullptr);
    EXPECT_EQ(dump.string(modules.front().moduleNameRva), targetPath);
    for (const minidump::Module& module : modules) {
        // Each CodeView record must start with the build-ID signature and hold more than those
        // four bytes.
        EXPECT_EQ(dump.at<std::uint32_t>(module.cvRecord.rva), minidump::kBuildIdCvSignature);
        EXPECT_GT(module.cvRecord.dataSize, 4u);
    }

    const auto memory = dump.list<minidump::MemoryDescriptor>(minidump::kMemoryListStream);
    for (const minidump::MemoryDescriptor& range : memory) {
        EXPECT_FALSE(Overlaps(range, stat->argumentsBegin, stat->argumentsEnd));
        EXPECT_FALSE(Overlaps(range, stat->environmentBegin, stat->environmentEnd));
    }
    // When the main stack's copy would span the command line, the gap must be cut exactly. One
    // range must end at the lower of the two begins and another start at the higher of the two
    // ends, so nothing around them is lost.
    if (c.mainStackReachesCommandLine) {
        const auto endsAt = [&](std::uint64_t address) {
            return std::any_of(memory.begin(), memory.end(), [&](const minidump::MemoryDescriptor& range) {
                return range.startOfMemoryRange + range.memory.dataSize == address;
            });
        };
        const auto startsAt = [&](std::uint64_t address) {
            return std::any_of(memory.begin(), memory.end(), [&](const minidump::MemoryDescriptor& range) {
                return range.startOfMemoryRange == address;
            });
        };
        EXPECT_TRUE(endsAt(std::min(stat->argumentsBegin, stat->environmentBegin)));
        EXPECT_TRUE(startsAt(std::max(stat->argumentsEnd, stat->environmentEnd)));
    }
    // Searches the whole file, not just the memory ranges, for either secret.
    EXPECT_EQ(dump.bytes().find(argumentSecret), std::string::npos);
    EXPECT_EQ(dump.bytes().find(environmentSecret), std::string::npos);

    const std::string lldb = DebuggerView(QString::fromStdString(dumpPath())).toStdString();
    EXPECT_NE(lldb.find("tid = " + std::to_string(crash.tid)), std::string::npos) << lldb;
    EXPECT_NE(lldb.find("stop reason = signal SIGSEGV"), std::string::npos) << lldb;
    // Frame 0 must be the crashing function in the target and frame 1 its caller, which needs a
    // stack copy good enough to unwind.
    const std::regex frames(std::string(R"(frame #0: 0x[0-9a-f]+ minidump_target`)") + c.crashFrame +
                            R"([^\n]*\n *frame #1: 0x[0-9a-f]+ minidump_target`)" + c.callerFrame);
    EXPECT_TRUE(std::regex_search(lldb, frames)) << lldb;
}

// Both frames of the overflow are recurse_marker. Its stack sits at its limit, so its copy is not
// expected to reach the command line.
INSTANTIATE_TEST_SUITE_P(Crashes, MinidumpOfCrashedProcessTest,
                         testing::Values(CrashCase{"SegfaultOnMainThread", "segv-main",
                                                   "leaf_function_marker", "middle_function_marker", true},
                                         CrashCase{"SegfaultOnWorkerThread", "segv-thread",
                                                   "leaf_function_marker", "middle_function_marker", true},
                                         CrashCase{"StackOverflowOnMainThread", "overflow-main",
                                                   "recurse_marker", "recurse_marker", false}),
                         [](const testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

// The child exits and is reaped before WriteMinidump, so its pid no longer exists. Attaching must
// fail with ESRCH and no file may be created.
TEST(MinidumpFailures, ProcessThatIsGoneIsNotAttachedAndNoFileAppears) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    CrashMessage crash{};
    crash.pid = child;
    crash.tid = child;
    const std::string path = testing::TempDir() + "gone-" + RandomHex() + ".dmp";

    const MinidumpOutcome outcome = WriteMinidump(crash, path);
    EXPECT_EQ(outcome.status, MinidumpOutcome::Status::CannotAttach);
    EXPECT_EQ(outcome.error, ESRCH);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A path under a directory that does not exist must report CannotCreateFile with ENOENT and still
// leave no thread of the target traced.
TEST(MinidumpFailures, FileThatCannotBeCreatedLeavesTheProcessRunning) {
    const CrashedTarget target("segv-main", "argument", "environment");
    ASSERT_TRUE(target.crashed());

    const MinidumpOutcome outcome =
        WriteMinidump(target.crash(), "/nonexistent-" + RandomHex() + "/crash.dmp");
    EXPECT_EQ(outcome.status, MinidumpOutcome::Status::CannotCreateFile);
    EXPECT_EQ(outcome.error, ENOENT);
    EXPECT_FALSE(AnyThreadTraced(target.crash().pid));
}

}  // namespace
