/*
 * Captures a crashed process for a dump while ptrace holds its threads: each thread's registers
 * and stack range, memory copied from those stacks, the loaded modules and several /proc files.
 * TakeProcessSnapshot does it in one pass. StoppedThreads stops the process, the maps locate each
 * thread's stack, and CaptureMemory copies the ranges CaptureRanges picks, with the environment
 * and argument areas handed over as a second set of ranges. Files that do not need the process
 * stopped are read after release, so the measured hold stays short.
 */
#include "platform/crash/ProcessSnapshot_linux.h"

#include "platform/crash/FileContents_linux.h"
#include "platform/crash/ProcessMemory_linux.h"
#include "platform/crash/StoppedThreads_linux.h"

#include <sys/ptrace.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string_view>

namespace {

// Keeps the file far below the 4 GiB its 32-bit offsets can address, whatever the thread count.
constexpr std::uint64_t kCaptureBudget = 64 * 1024 * 1024;

std::string ProcPath(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::string ExecutablePath(pid_t pid) {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length; a
    // failure or an empty result gives an empty path.
    const ssize_t length = readlink(ProcPath(pid, "exe").c_str(), path, sizeof path);
    if (length <= 0) {
        return {};
    }
    std::string executable(path, static_cast<std::size_t>(length));
    constexpr std::string_view kDeleted = " (deleted)";
    // The kernel appends " (deleted)" once the file has been removed, and it is cut off here, so
    // "/opt/app (deleted)" becomes "/opt/app" before the module search uses it.
    if (executable.ends_with(kDeleted)) {
        executable.resize(executable.size() - kDeleted.size());
    }
    return executable;
}

std::vector<ThreadSnapshot> ReadThreads(const std::vector<pid_t>& tids, pid_t crashingTid) {
    std::vector<ThreadSnapshot> threads;
    for (const pid_t tid : tids) {
        ThreadSnapshot thread;
        thread.tid = tid;
        // A thread counts as held only when both its general and its floating-point registers were
        // read; a thread failing either is left out entirely.
        thread.held = ptrace(PTRACE_GETREGS, tid, nullptr, &thread.registers) == 0 &&
                      ptrace(PTRACE_GETFPREGS, tid, nullptr, &thread.floatRegisters) == 0;
        if (thread.held) {
            threads.push_back(thread);
        }
    }
    const auto crashing = std::find_if(threads.begin(), threads.end(), [&](const ThreadSnapshot& thread) {
        return thread.tid == crashingTid;
    });
    if (crashing != threads.end()) {
        // Rotating only the crashing element moves it to the front and keeps the others in order:
        // tids 10, 11, 12 with 12 crashing give 12, 10, 11.
        std::rotate(threads.begin(), crashing, crashing + 1);
    } else {
        // When ptrace could not read the crashing thread, it still leads the list with only its
        // tid and held false, so threads[0] is always the crashing thread.
        ThreadSnapshot unheld;
        unheld.tid = crashingTid;
        threads.insert(threads.begin(), unheld);
    }
    return threads;
}

std::vector<CapturedMemory> CaptureMemory(const ProcessMemory& memory,
                                          const std::vector<ThreadSnapshot>& threads,
                                          const ProcessStat& stat) {
    std::vector<AddressRange> stacks;
    for (const ThreadSnapshot& thread : threads) {
        if (thread.stack) {
            stacks.push_back(*thread.stack);
        }
    }
    const std::vector<AddressRange> secrets{{stat.environmentBegin, stat.environmentEnd},
                                            {stat.argumentsBegin, stat.argumentsEnd}};
    std::vector<CapturedMemory> captured;
    for (const AddressRange& range : CaptureRanges(stacks, secrets, kCaptureBudget)) {
        CapturedMemory piece{range.begin, std::vector<std::uint8_t>(range.size())};
        // A read may return fewer bytes than asked for, so the piece is shrunk to what arrived and
        // dropped when nothing did.
        piece.bytes.resize(memory.read(range.begin, piece.bytes.data(), piece.bytes.size()));
        if (!piece.bytes.empty()) {
            captured.push_back(std::move(piece));
        }
    }
    return captured;
}

}  // namespace

ProcessSnapshot TakeProcessSnapshot(const CrashMessage& crash) {
    ProcessSnapshot snapshot;
    const auto stopping = std::chrono::steady_clock::now();
    StoppedThreads stopped;
    snapshot.attachError = stopped.stop(crash.pid);
    if (snapshot.attachError != 0) {
        return snapshot;
    }
    snapshot.threads = ReadThreads(stopped.threads(), crash.tid);
    snapshot.maps = ReadFileContents(ProcPath(crash.pid, "maps")).value_or(std::string());
    const std::vector<Mapping> mappings = ParseProcessMaps(snapshot.maps);
    for (ThreadSnapshot& thread : snapshot.threads) {
        // For the crashing thread the registers saved in the crash message are used, since ptrace
        // sees that thread inside its signal handler, on a different stack pointer.
        const std::uint64_t stackPointer = thread.tid == crash.tid
                                               ? static_cast<std::uint64_t>(crash.registers[REG_RSP])
                                               : thread.registers.rsp;
        thread.stack = StackRange(mappings, stackPointer);
    }
    // Without the bounds of the environment and the command line nothing could be kept out of
    // the copy, so nothing is copied.
    snapshot.stat = ParseProcessStat(ReadFileContents(ProcPath(crash.pid, "stat")).value_or(std::string()));
    const ProcessMemory memory(crash.pid);
    if (snapshot.stat && memory.isOpen()) {
        snapshot.memory = CaptureMemory(memory, snapshot.threads, *snapshot.stat);
    }
    snapshot.modules = FindLoadedModules(mappings, memory.reader(), ExecutablePath(crash.pid));
    // Released explicitly rather than by the destructor so that the hold time ends here; status
    // and auxv are read afterwards because they need no stopped threads.
    stopped.release();
    snapshot.heldMicroseconds = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - stopping)
            .count());
    snapshot.status = ReadFileContents(ProcPath(crash.pid, "status"));
    snapshot.auxv = ReadFileContents(ProcPath(crash.pid, "auxv"));
    return snapshot;
}
