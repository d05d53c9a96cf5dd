/*
 * Parses one /proc/<pid>/stat line into the times and address bounds a dump needs, giving nothing
 * when any of them is missing or is not a plain number.
 */
#include "platform/crash/ProcessStat.h"

#include <algorithm>
#include <charconv>
#include <vector>

std::optional<ProcessStat> ParseProcessStat(std::string_view line) {
    // The command name in field 2 may hold spaces and parentheses; only the last ')' ends it.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(nameEnd + 1);
    // The two placeholders stand for pid and command, so fields[n - 1] is field n. The text after
    // the last ')' starts at field 3: "42 (a b) S 1" gives fields[2] == "S".
    std::vector<std::string_view> fields{"pid", "comm"};
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    const auto number = [&](std::size_t fieldNumber, std::uint64_t& value) {
        if (fieldNumber > fields.size()) {
            return false;
        }
        const std::string_view field = fields[fieldNumber - 1];
        const auto [next, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The whole field must be digits, so "12x" or a negative number fails the parse.
        return error == std::errc() && next == field.data() + field.size();
    };
    ProcessStat stat;
    if (!number(14, stat.userTime) || !number(15, stat.systemTime) || !number(22, stat.startTime) ||
        !number(48, stat.argumentsBegin) || !number(49, stat.argumentsEnd) ||
        !number(50, stat.environmentBegin) || !number(51, stat.environmentEnd)) {
        return std::nullopt;
    }
    return stat;
}
