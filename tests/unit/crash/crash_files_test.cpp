/*
 * Tests for the crash-report helpers. They cover how a display name is percent-encoded for a
 * command line, and how a dump's base path is built from a folder, version, module and UTC time,
 * falling back to the bare name when the full path is too long. They also cover how the reporter's
 * argument list is built and refused when its command line grows too long, and how the crash
 * helper's settings survive a trip through its argument vector.
 */
#include "CrashFiles.h"
#include "CrashFilter.h"

#include <gtest/gtest.h>

namespace {

// Builds the time with timegm rather than mktime, so the expected timestamps in base paths do not
// shift with the machine's time zone. For example, utc(2024, 3, 7, 10, 15, 0) must appear as
// 20240307_101500.
std::time_t utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return timegm(&fields);
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// The identity's five fields reappear in this order after "/report" in the reporter's arguments.
const CrashIdentity kIdentity{"client", "Vektra", "vek", "3.0.1.3", "chrome"};

}  // namespace

// Unreserved characters pass through and a blank becomes '+'. Every other byte becomes %XX with
// uppercase hex, one escape per byte, so a three-byte UTF-8 character gives three escapes and NUL,
// 0x7f and 0xff are escaped like any other byte.
TEST(CrashIdentity, EncodesTheDisplayNameByteByByte) {
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"Vektra", "Vektra"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"Vektra Online", "Vektra+Online"},
        {"a/b?c&d=e%f+g\"h", "a%2Fb%3Fc%26d%3De%25f%2Bg%22h"},
        {"维克特拉", "%E7%BB%B4%E5%85%8B%E7%89%B9%E6%8B%89"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(EncodeForCommandLine(row.text), row.encoded) << row.text;
    }
}

// The name is Dump_<version>_<module>_<YYYYMMDD>_<HHMMSS>, appended to the folder exactly as
// given. The folder is expected to end in '/', and an empty folder leaves the bare name.
TEST(CrashFiles, BasePathNamesVersionModuleAndUtcTime) {
    EXPECT_EQ(
        CrashBasePath("/home/p/Documents/Vantor/dump/", "3.0.1.3", "vek.exe", utc(2024, 3, 7, 10, 15, 0)),
        "/home/p/Documents/Vantor/dump/Dump_3.0.1.3_vek.exe_20240307_101500");
    EXPECT_EQ(CrashBasePath("", "3.0.1.3", "Unknown", utc(1999, 12, 31, 23, 59, 59)),
              "Dump_3.0.1.3_Unknown_19991231_235959");
}

// The name is 32 units and the limit is 259 units for folder plus name. 226 'a' plus '/' gives
// exactly 259 and fits, while 227 'a' gives 260 and falls back. '/' plus 225 three-byte characters
// plus '/' is 227 units (677 bytes) and fits. 113 four-byte characters make 226 units, and with
// the two slashes the total is 260, so that path falls back.
TEST(CrashFiles, BasePathOverTheLimitFallsBackToTheCurrentFolder) {
    const std::string name = "Dump_3.0.1.3_vek_20240307_101500";
    const std::time_t when = utc(2024, 3, 7, 10, 15, 0);
    // Limits count UTF-16 units: three-byte characters count once, four-byte ones twice.
    const struct {
        std::string folder;
        bool fits;
    } cases[] = {
        {std::string(259 - name.size() - 1, 'a') + "/", true},
        {std::string(259 - name.size(), 'a') + "/", false},
        {"/" + repeated("维", 259 - name.size() - 2) + "/", true},
        {"/" + repeated("😀", 113) + "/", false},
    };
    for (const auto& row : cases) {
        const std::string path = CrashBasePath(row.folder, "3.0.1.3", "vek", when);
        EXPECT_EQ(path, row.fits ? row.folder + name : name) << row.folder.size();
    }
}

// The reporter path is not part of the list. The list is "/report", the identity fields, then the
// dump base path.
TEST(CrashFiles, ReporterArgumentsFollowTheReportSwitch) {
    EXPECT_EQ(
        ReporterArguments("/opt/vek/Mendrel", kIdentity, "/d/Dump_x"),
        (std::vector<std::string>{"/report", "client", "Vektra", "vek", "3.0.1.3", "chrome", "/d/Dump_x"}));
}

TEST(CrashFiles, ReporterCommandLineOverTheLimitStartsNothing) {
    // "\"R\" /report client Vektra vek 3.0.1.3 chrome \"B\"" is 46 characters besides the paths.
    const std::string reporter = "/opt/vek/Mendrel";
    // Here room is 511 - 46 - 16 = 449. A base path of 449 characters gives a 511-character
    // command line and is accepted, while one more character makes the result an empty vector.
    const std::size_t room = 511 - 46 - reporter.size();
    EXPECT_FALSE(ReporterArguments(reporter, kIdentity, std::string(room, 'b')).empty());
    EXPECT_TRUE(ReporterArguments(reporter, kIdentity, std::string(room + 1, 'b')).empty());
}

// Parsing the helper's own arguments must give settings that produce the same arguments again. The
// vector has a fixed length: one argument more or one fewer is refused.
TEST(CrashHelperArguments, RoundTripAndRefuseAnyOtherCount) {
    const CrashReportSettings settings{"/d/", "vek", "/opt/vek/Mendrel", kIdentity};
    const std::vector<std::string> arguments = CrashHelperArguments(settings);
    const std::optional<CrashReportSettings> parsed = ParseCrashHelperArguments(arguments);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(CrashHelperArguments(*parsed), arguments);
    EXPECT_EQ(parsed->reporterPath, "/opt/vek/Mendrel");
    EXPECT_EQ(parsed->identity.browserTag, "chrome");

    const CrashReportSettings noFolder{"", "vek", "/opt/vek/Mendrel", kIdentity};
    // An empty dump folder still occupies its own argument slot, so the count stays fixed and the
    // folder parses back as empty.
    EXPECT_EQ(ParseCrashHelperArguments(CrashHelperArguments(noFolder))->dumpFolder, "");
    std::vector<std::string> tooMany = arguments;
    tooMany.push_back("x");
    EXPECT_FALSE(ParseCrashHelperArguments(tooMany).has_value());
    EXPECT_FALSE(ParseCrashHelperArguments({arguments.begin(), arguments.end() - 1}).has_value());
}
