#include "ProcessTable.h"

#include "platform/crash/TextLines.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace {

// The command name comes last: it is the one column that may hold blanks.
constexpr const char* kPsColumns[] = {"pid=", "sid=", "rss=", "s=", "user:32=", "time=", "tty=", "comm="};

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

// One row of ProcessListerArguments()' output as tasklist's CSV row; empty for a line that is
// no such row, such as ps's complaints on standard error.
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

}  // namespace

std::vector<std::string> ProcessListerArguments() {
    std::vector<std::string> arguments = {"-e", "-ww"};
    for (const char* column : kPsColumns) {
        arguments.insert(arguments.end(), {"-o", column});
    }
    return arguments;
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
