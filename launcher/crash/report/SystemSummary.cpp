#include "SystemSummary.h"

#include "platform/crash/RunAndCapture_linux.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

namespace {

// A longer description value is left out rather than cut, as the summary has always done.
constexpr std::size_t kMaxDescriptionCharacters = 129;
constexpr std::size_t kMaxAdapterCharacters = 63;

// Columns as tasklist's own Chinese header names them, plus the image path the summary adds.
constexpr const char* kColumnHeader =
    "\"映像名称\",\"PID\",\"会话名\",\"会话#\",\"内存使用\",\"状态\",\"用户名\",\"CPU时间\","
    "\"窗口标题\",\"运行路径\"";

// The command name comes last: it is the one column that may hold blanks.
constexpr const char* kPsColumns[] = {"pid=", "sid=", "rss=", "s=", "user:32=", "time=", "tty=", "comm="};

std::vector<std::string> PsArguments() {
    std::vector<std::string> arguments = {"-e", "-ww"};
    for (const char* column : kPsColumns) {
        arguments.insert(arguments.end(), {"-o", column});
    }
    return arguments;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

std::size_t CharacterCount(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuationByte(c); }));
}

std::string_view FirstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < utf8.size(); ++end) {
        if (!IsContinuationByte(utf8[end]) && seen++ == count) {
            break;
        }
    }
    return utf8.substr(0, end);
}

// The bytes of the UTF-8 character at the start of `text`; a byte that starts none stands alone.
std::size_t Utf8CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    const std::string_view rest = text.substr(1, length - 1);
    return rest.size() == length - 1 && std::all_of(rest.begin(), rest.end(), IsContinuationByte) ? length
                                                                                                  : 1;
}

class Cp936Encoder {
public:
    Cp936Encoder() : m_handle(iconv_open("CP936", "UTF-8")) {}
    ~Cp936Encoder() {
        if (m_handle != kInvalid) {
            iconv_close(m_handle);
        }
    }
    Cp936Encoder(const Cp936Encoder&) = delete;
    Cp936Encoder& operator=(const Cp936Encoder&) = delete;

    // One character at a time, so each one the code page lacks becomes exactly one "?".
    std::string encode(std::string_view utf8) {
        std::string out;
        while (!utf8.empty()) {
            const std::size_t length = Utf8CharacterLength(utf8);
            if (static_cast<unsigned char>(utf8.front()) < 0x80) {
                out += utf8.front();
            } else {
                out += encodeOne(utf8.substr(0, length));
            }
            utf8.remove_prefix(length);
        }
        return out;
    }

private:
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

    std::string encodeOne(std::string_view character) {
        if (m_handle == kInvalid) {
            return "?";
        }
        char* in = const_cast<char*>(character.data());
        std::size_t inLeft = character.size();
        char buffer[8];
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            return "?";
        }
        return std::string(buffer, static_cast<std::size_t>(out - buffer));
    }

    iconv_t m_handle;
};

std::string CsvField(std::string_view text) {
    std::string field = "\"";
    for (const char c : text) {
        field += c;
        if (c == '"') {
            field += '"';
        }
    }
    return field + "\"";
}

bool IsDecimal(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <typename Number>
std::optional<Number> DecimalValue(std::string_view text) {
    Number value{};
    if (!IsDecimal(text) ||
        std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

// tasklist's memory column: KiB with thousands grouped by commas.
std::string MemoryColumn(std::string_view kibibytes) {
    std::string grouped;
    for (std::size_t i = 0; i < kibibytes.size(); ++i) {
        if (i > 0 && (kibibytes.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += kibibytes[i];
    }
    return grouped + " K";
}

// tasklist says "Running" of any process that still answers, busy or waiting, so only the
// states that keep a process from answering differ.
std::string StatusColumn(std::string_view state) {
    switch (state.empty() ? '?' : state.front()) {
        case 'R':
        case 'S':
        case 'I':
            return "Running";
        case 'D':
            return "Not Responding";
        case 'T':
        case 't':
            return "Suspended";
        default:
            return "Unknown";
    }
}

// ps's [DD-]HH:MM:SS as tasklist's h:mm:ss, the days counted into the hours.
std::optional<std::string> CpuTimeColumn(std::string_view time) {
    std::optional<unsigned long> days = 0;
    if (const std::size_t dash = time.find('-'); dash != std::string_view::npos) {
        days = DecimalValue<unsigned long>(time.substr(0, dash));
        time.remove_prefix(dash + 1);
    }
    const std::size_t colon = std::min(time.find(':'), time.size());
    const std::optional<unsigned long> hours = DecimalValue<unsigned long>(time.substr(0, colon));
    const std::string_view minutesAndSeconds = time.substr(colon);
    const bool twoDigitsEach = minutesAndSeconds.size() == 6 && minutesAndSeconds[3] == ':' &&
                               IsDecimal(minutesAndSeconds.substr(1, 2)) &&
                               IsDecimal(minutesAndSeconds.substr(4));
    if (!days || !hours || !twoDigitsEach) {
        return std::nullopt;
    }
    return std::to_string(*days * 24 + *hours) + std::string(minutesAndSeconds);
}

std::string_view NextWord(std::string_view& line) {
    const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
    const std::size_t end = std::min(line.find(' ', start), line.size());
    const std::string_view word = line.substr(start, end - start);
    line.remove_prefix(end);
    return word;
}

// One row of PsArguments()' output as tasklist's CSV row; empty for a line that is no such row,
// such as ps's complaints on standard error.
std::optional<std::string> TasklistRow(std::string_view line) {
    const std::string_view pid = NextWord(line);
    const std::string_view session = NextWord(line);
    const std::string_view rss = NextWord(line);
    const std::string_view state = NextWord(line);
    const std::string_view user = NextWord(line);
    const std::optional<std::string> cpuTime = CpuTimeColumn(NextWord(line));
    const std::string_view tty = NextWord(line);
    const std::string_view command = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (!IsDecimal(pid) || !IsDecimal(session) || !IsDecimal(rss) || !cpuTime || command.empty()) {
        return std::nullopt;
    }
    const std::string columns[] = {
        std::string(command), std::string(pid),  tty == "?" ? "N/A" : std::string(tty),
        std::string(session), MemoryColumn(rss), StatusColumn(state),
        std::string(user),    *cpuTime,          "N/A"};
    std::string row;
    for (const std::string& column : columns) {
        row += (row.empty() ? "" : ",") + CsvField(column);
    }
    return row;
}

template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        visit(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

std::string TasklistCsv(std::string_view psOutput) {
    std::string csv;
    ForEachLine(psOutput, [&](std::string_view line) {
        if (const std::optional<std::string> row = TasklistRow(line)) {
            csv += *row + "\n";
        }
    });
    return csv;
}

// The second column of a CSV row, read the way the summary always has: between the first two
// "," separators. A comm holding that separator leaves no number there, so its row is dropped
// rather than given another process's path.
std::optional<pid_t> PidOfRow(std::string_view row) {
    constexpr std::string_view kSeparator = "\",\"";
    const std::size_t first = row.find(kSeparator);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t start = first + kSeparator.size();
    const std::size_t second = row.find(kSeparator, start);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<pid_t> pid = DecimalValue<pid_t>(row.substr(start, second - start));
    return pid && *pid > 0 ? pid : std::nullopt;
}

// An empty value gives no line, as one that is too long does.
std::optional<std::string> DescriptionValue(const std::string& value) {
    if (value.empty() || CharacterCount(value) > kMaxDescriptionCharacters) {
        return std::nullopt;
    }
    return value;
}

void AddOsDescription(std::vector<std::string>& lines, const std::optional<OsDescription>& os) {
    if (!os) {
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
    const std::uint64_t available = std::min(memory.availableBytes, memory.totalBytes);
    const std::uint64_t load =
        memory.totalBytes == 0 ? 0 : (memory.totalBytes - available) * 100 / memory.totalBytes;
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
    const std::int64_t total = delta(before.kernel, after.kernel) + delta(before.user, after.user);
    if (total <= 0) {
        return 0;
    }
    return static_cast<int>(std::clamp<std::int64_t>(total - idle, 0, total) * 100 / total);
}

std::vector<std::string> RunningProcessLines(const ProcessListing& listing,
                                             const ImagePathLookup& imagePath) {
    if (!listing.ran) {
        return {std::string("Parse Tasklist Fail ! The reason is ") + std::strerror(listing.error)};
    }
    std::vector<std::string> lines;
    ForEachLine(TasklistCsv(listing.output), [&](std::string_view row) {
        const std::optional<pid_t> pid = PidOfRow(row);
        const std::string path = pid ? imagePath(*pid) : std::string();
        if (!path.empty()) {
            lines.push_back(std::string(row) + "," + CsvField(path));
        }
    });
    return lines;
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
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            break;
        }
        written += static_cast<std::size_t>(result);
    }
    return close(fd) == 0 && written == bytes.size();
}

bool WriteSystemSummary(const std::string& path) {
    SystemSummaryFacts facts;
    facts.os = ReadOsDescription();
    facts.memory = ReadMemoryStatus();
    facts.cpuBefore = ReadCpuTimes().value_or(CpuTimes{});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    facts.cpuAfter = ReadCpuTimes().value_or(CpuTimes{});
    facts.processorCount = OnlineProcessorCount();
    facts.displayAdapter = ReadDisplayAdapterName();
    facts.processes.ran = RunAndCapture("ps", PsArguments(), facts.processes.output);
    facts.processes.error = facts.processes.ran ? 0 : errno;
    return WriteSummaryFile(path, EncodeSystemSummary(SystemSummaryLines(facts, ReadProcessImagePath)));
}
