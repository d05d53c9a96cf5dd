/*
 * Tests for the readers of /proc/<pid>/maps and /proc/<pid>/stat. Both are checked on fixed lines,
 * and against this process's own files and memory. Maps lines yield mappings in file order with
 * unparsable lines skipped, and a stat line yields CPU times, start time and the bounds of the
 * command line and environment.
 */
#include "platform/crash/ProcessMaps.h"
#include "platform/crash/ProcessStat.h"

#include "platform/crash/FileContents_linux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

std::string ReadText(const std::string& path) {
    return ReadFileContents(path).value_or(std::string());
}

struct MapsLineCase {
    const char* name;
    const char* line;
    Mapping expected;
};

void PrintTo(const MapsLineCase& c, std::ostream* out) {
    *out << c.name;
}

class ProcessMapsTest : public testing::TestWithParam<MapsLineCase> {};

// Compares each field separately, so a failure names the field that differs.
TEST_P(ProcessMapsTest, ReadsEveryFieldOfALine) {
    const MapsLineCase& c = GetParam();
    const std::vector<Mapping> mappings = ParseProcessMaps(c.line);
    ASSERT_EQ(mappings.size(), 1u);
    const Mapping& got = mappings.front();
    EXPECT_EQ(got.begin, c.expected.begin);
    EXPECT_EQ(got.end, c.expected.end);
    EXPECT_EQ(got.readable, c.expected.readable);
    EXPECT_EQ(got.writable, c.expected.writable);
    EXPECT_EQ(got.offset, c.expected.offset);
    EXPECT_EQ(got.deviceMajor, c.expected.deviceMajor);
    EXPECT_EQ(got.deviceMinor, c.expected.deviceMinor);
    EXPECT_EQ(got.inode, c.expected.inode);
    EXPECT_EQ(got.path, c.expected.path);
}

// Device numbers are hex, so "103:02" is major 0x103, and the offset is hex while the inode is
// decimal. A trailing newline or blank is tolerated and yields an empty path for anonymous memory.
// Padding before the path is skipped, blanks inside a path are kept, and a trailing " (deleted)"
// is dropped. "---p" yields a mapping that is neither readable nor writable.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProcessMapsTest,
    testing::Values(
        MapsLineCase{
            "Library",
            "7f1c2a400000-7f1c2a428000 r--p 00000000 fd:01 1835111   /usr/lib/libc.so.6",
            {0x7f1c2a400000, 0x7f1c2a428000, true, false, 0, 0xfd, 0x01, 1835111, "/usr/lib/libc.so.6"}},
        MapsLineCase{
            "WritableDataAtAnOffset",
            "7f1c2a5d6000-7f1c2a5da000 rw-p 001d5000 103:02 42 /usr/lib/libc.so.6\n",
            {0x7f1c2a5d6000, 0x7f1c2a5da000, true, true, 0x1d5000, 0x103, 0x02, 42, "/usr/lib/libc.so.6"}},
        MapsLineCase{"Anonymous",
                     "7f1c2a5da000-7f1c2a5e7000 rw-p 00000000 00:00 0 ",
                     {0x7f1c2a5da000, 0x7f1c2a5e7000, true, true, 0, 0, 0, 0, ""}},
        MapsLineCase{"MainStack",
                     "7ffd7c2a1000-7ffd7c2c2000 rw-p 00000000 00:00 0                          [stack]",
                     {0x7ffd7c2a1000, 0x7ffd7c2c2000, true, true, 0, 0, 0, 0, "[stack]"}},
        MapsLineCase{
            "PathWithBlanksAndReplacedByAnUpdate",
            "55d0c5a00000-55d0c5a02000 r-xp 00000000 fd:01 77 /home/u/My Games/vek (deleted)",
            {0x55d0c5a00000, 0x55d0c5a02000, true, false, 0, 0xfd, 0x01, 77, "/home/u/My Games/vek"}},
        MapsLineCase{"GuardPage",
                     "7f1c28000000-7f1c28001000 ---p 00000000 00:00 0",
                     {0x7f1c28000000, 0x7f1c28001000, false, false, 0, 0, 0, 0, ""}}),
    [](const testing::TestParamInfo<MapsLineCase>& info) { return info.param.name; });

// The line whose end 0x2000 lies below its begin 0x3000 is dropped like the garbage line, and the
// other two keep their order.
TEST(ProcessMapsText, KeepsTheOrderAndSkipsLinesThatDoNotParse) {
    const std::vector<Mapping> mappings = ParseProcessMaps(
        "1000-2000 r--p 00000000 00:00 0\n"
        "garbage\n"
        "3000-2000 r--p 00000000 00:00 0\n"
        "4000-5000 rw-p 00000000 00:00 0 [heap]\n");
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings[0].begin, 0x1000u);
    EXPECT_EQ(mappings[1].path, "[heap]");
}

// A local variable of the test body must lie in the mapping named [stack], which holds while the
// test runs on the main thread.
TEST(ProcessMapsText, ReadsThisProcess) {
    const std::vector<Mapping> mappings = ParseProcessMaps(ReadText("/proc/self/maps"));
    const auto here = reinterpret_cast<std::uint64_t>(&mappings);
    const auto stack = std::find_if(mappings.begin(), mappings.end(), [&](const Mapping& mapping) {
        return mapping.begin <= here && here < mapping.end;
    });
    ASSERT_NE(stack, mappings.end());
    EXPECT_EQ(stack->path, "[stack]");
    EXPECT_TRUE(stack->writable);
}

// A process may name itself anything, blanks and parentheses included; only the last ')'
// ends the name.
const char kStatLine[] =
    "4242 (vek (web) 2) S 1 4242 4242 0 -1 4194560 9000 0 12 0 "
    "731 204 0 0 20 0 28 0 123456 1234567890 25000 18446744073709551615 "
    "94000000000000 94000000100000 140736000000000 0 0 0 0 4096 17638 0 0 0 17 1 0 0 0 0 0 "
    "94000000200000 94000000210000 94000001000000 140736000100000 140736000100200 140736000100200 "
    "140736000104000 0\n";

// Counting from the pid as field 1, utime and stime are fields 14 and 15 and starttime is 22. The
// command line and environment bounds are fields 48 to 51, counted after the last ')'.
TEST(ProcessStatLine, ReadsTimesAndTheBoundsOfCommandLineAndEnvironment) {
    const std::optional<ProcessStat> stat = ParseProcessStat(kStatLine);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->userTime, 731u);
    EXPECT_EQ(stat->systemTime, 204u);
    EXPECT_EQ(stat->startTime, 123456u);
    EXPECT_EQ(stat->argumentsBegin, 140736000100000u);
    EXPECT_EQ(stat->argumentsEnd, 140736000100200u);
    EXPECT_EQ(stat->environmentBegin, 140736000100200u);
    EXPECT_EQ(stat->environmentEnd, 140736000104000u);
}

// A line cut before the environment's end, field 51, is refused, as is one whose name has no
// parentheses.
TEST(ProcessStatLine, RefusesALineCutShort) {
    const std::string line = kStatLine;
    EXPECT_FALSE(ParseProcessStat(line.substr(0, line.find("140736000104000"))));
    EXPECT_FALSE(ParseProcessStat("4242 vek S 1"));
}

// Reads this process's memory directly between the parsed bounds; the bytes must equal what the
// kernel reports as its command line and environment.
TEST(ProcessStatLine, BoundsOfThisProcessHoldItsCommandLineAndEnvironment) {
    const std::optional<ProcessStat> stat = ParseProcessStat(ReadText("/proc/self/stat"));
    ASSERT_TRUE(stat);
    const auto memory = [](std::uint64_t begin, std::uint64_t end) {
        return std::string(reinterpret_cast<const char*>(begin), end - begin);
    };
    EXPECT_EQ(memory(stat->argumentsBegin, stat->argumentsEnd), ReadText("/proc/self/cmdline"));
    EXPECT_EQ(memory(stat->environmentBegin, stat->environmentEnd), ReadText("/proc/self/environ"));
}

}  // namespace
