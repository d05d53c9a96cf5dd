/*
 * Gathers the machine's facts, formats them as the summary's lines, encodes those in code page 936
 * with CR LF ends, and writes the file. Only WriteSystemSummary reads the system;
 * SystemSummaryLines just formats a filled facts struct, and the two CPU readings must straddle
 * the one-second sleep.
 */
#include "SystemSummary.h"

#include "Cp936Encoding.h"
#include "Utf8Text.h"
#include "platform/crash/RunAndCapture_linux.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A longer description value is left out rather than cut, as the summary has always done.
constexpr std::size_t kMaxDescriptionCharacters = 129;
// Display adapter names are cut to this many characters rather than dropped.
constexpr std::size_t kMaxAdapterCharacters = 63;

// Columns as tasklist's own Chinese header names them, plus the image path the summary adds.
constexpr const char* kColumnHeader =
    "\"映像名称\",\"PID\",\"会话名\",\"会话#\",\"内存使用\",\"状态\",\"用户名\",\"CPU时间\","
    "\"窗口标题\",\"运行路径\"";

// An empty value gives no line, as one that is too long does.
std::optional<std::string> DescriptionValue(const std::string& value) {
    // Counts characters, not bytes: 129 CJK characters of three bytes each, 387 bytes, still pass.
    if (value.empty() || CharacterCount(value) > kMaxDescriptionCharacters) {
        return std::nullopt;
    }
    return value;
}

void AddOsDescription(std::vector<std::string>& lines, const std::optional<OsDescription>& os) {
    if (!os) {
        // Replaces all three description lines when no description could be read.
        lines.push_back("Fail To Read HKEY !");
        return;
    }
    if (const auto build = DescriptionValue(os->kernelBuild)) {
        lines.push_back("BuildLabEx: " + *build);
    }
    if (const auto product = DescriptionValue(os->productName)) {
        lines.push_back("ProductName: " + *product + (os->is64Bit ? " x64" : " x32"));
    }
    if (const auto root = DescriptionValue(os->systemRoot)) {
        lines.push_back("SystemRoot: " + *root);
    }
}

std::string MemoryLine(const MemoryStatus& memory) {
    // Clamped so an available figure larger than the total cannot wrap the unsigned subtraction
    // below.
    const std::uint64_t available = std::min(memory.availableBytes, memory.totalBytes);
    const std::uint64_t load =
        memory.totalBytes == 0 ? 0 : (memory.totalBytes - available) * 100 / memory.totalBytes;
    // Sizes are whole gibibytes, rounded down: 8 GiB total with 2 GiB available gives Usage[75]
    // Total[8] Free[2], and anything under 1 GiB shows 0.
    return "Memory: Usage[" + std::to_string(load) + "] Total[" + std::to_string(memory.totalBytes >> 30) +
           "GB] Free[" + std::to_string(available >> 30) + "GB]";
}

}  // namespace

int CpuLoadPercent(const CpuTimes& before, const CpuTimes& after) {
    // Signed: iowait, counted as idle, may step backwards between readings.
    const auto delta = [](std::uint64_t from, std::uint64_t to) {
        return static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from);
    };
    const std::int64_t idle = delta(before.idle, after.idle);
    // Idle is taken as part of kernel time, so busy is total minus idle: kernel 300, user 100 and
    // idle 100 give 300 * 100 / 400 = 75.
    const std::int64_t total = delta(before.kernel, after.kernel) + delta(before.user, after.user);
    if (total <= 0) {
        return 0;
    }
    // The clamp keeps the result within 0 to 100 when idle exceeds the total or has gone negative.
    return static_cast<int>(std::clamp<std::int64_t>(total - idle, 0, total) * 100 / total);
}

std::vector<std::string> SystemSummaryLines(const SystemSummaryFacts& facts,
                                            const ImagePathLookup& imagePath) {
    std::vector<std::string> lines = {"System Summary: ", ""};
    AddOsDescription(lines, facts.os);
    lines.push_back("");
    lines.push_back(MemoryLine(facts.memory));
    lines.push_back("CPU: Usage[" + std::to_string(CpuLoadPercent(facts.cpuBefore, facts.cpuAfter)) +
                    "] Count[" + std::to_string(facts.processorCount) + "]");
    lines.push_back("Display Devices: " +
                    std::string(FirstCharacters(facts.displayAdapter, kMaxAdapterCharacters)));
    lines.insert(lines.end(), {"", "Running Process: ", "", kColumnHeader, ""});
    const std::vector<std::string> processes = RunningProcessLines(facts.processes, imagePath);
    lines.insert(lines.end(), processes.begin(), processes.end());
    return lines;
}

std::string EncodeSystemSummary(const std::vector<std::string>& lines) {
    Cp936Encoder encoder;
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += encoder.encode(line) + "\r\n";
    }
    return bytes;
}

bool WriteSummaryFile(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = write(fd, bytes.data() + written, bytes.size() - written);
        // An interrupted write is retried; any other failure or a zero-byte write stops the loop,
        // and the short count then makes the result false.
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            break;
        }
        written += static_cast<std::size_t>(result);
    }
    // Close is checked too, so a failure reported only on close still fails the write.
    return close(fd) == 0 && written == bytes.size();
}

bool WriteSystemSummary(const std::string& path) {
    SystemSummaryFacts facts;
    facts.os = ReadOsDescription();
    facts.memory = ReadMemoryStatus();
    facts.cpuBefore = ReadCpuTimes().value_or(CpuTimes{});
    // This gap is what CpuLoadPercent measures; a failed reading becomes all zeros, and two failed
    // readings give 0%.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    facts.cpuAfter = ReadCpuTimes().value_or(CpuTimes{});
    facts.processorCount = OnlineProcessorCount();
    facts.displayAdapter = ReadDisplayAdapterName();
    facts.processes.ran = RunAndCapture("ps", ProcessListerArguments(), facts.processes.output);
    // errno is read at once, before any later call can overwrite it.
    facts.processes.error = facts.processes.ran ? 0 : errno;
    return WriteSummaryFile(path, EncodeSystemSummary(SystemSummaryLines(facts, ReadProcessImagePath)));
}
