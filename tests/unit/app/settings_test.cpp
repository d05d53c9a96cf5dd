/*
 * Tests the settings readers and writers on statistic files inside a TempHome. Section and key
 * names match in any letter case. Counters are parsed from a value's leading digits, and missing
 * keys fall back to fixed defaults.
 */
#include "settings.h"

#include "TempHome.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct CounterCase {
    const char* name;
    QByteArray file;
    qint32 counter;  // "Game"
    quint32 weekdays;
};

class CounterTest : public testing::TestWithParam<CounterCase> {};

TEST_P(CounterTest, ReadsLeadingDigitsOnly) {
    const CounterCase& row = GetParam();
    TempHome home;
    home.writeFile("Statistic.ini", row.file);
    const QString file = home.filePath("Statistic.ini");
    EXPECT_EQ(settings::readCounter(file, settings::user::kGameStarts), row.counter);
    EXPECT_EQ(settings::readWeekdays(file), row.weekdays);
}

// A value is read up to 31 characters: 30 zeros and a 1 give 1, while 31 zeros and a 5 lose the 5
// and give 0. Counters are clamped at 2147483647, and a weekday value outside 0 to 128 reads as 0.
// The Garbage row passes an explicit length so its embedded zero bytes are kept.
const CounterCase kCounterCases[] = {
    {"Absent", "", 0, 0},
    {"Plain", "[vek]\r\nGame=41\r\nweekdays=5\r\n", 41, 5},
    {"SectionCase", "[VEK]\r\ngame=7\r\nWeekDays=127\r\n", 7, 127},
    {"TrailingText", "[vek]\r\nGame=12abc\r\nweekdays=3x\r\n", 12, 3},
    {"NotANumber", "[vek]\r\nGame=abc\r\nweekdays=many\r\n", 0, 0},
    {"WeekdaysAbove128", "[vek]\r\nweekdays=200\r\n", 0, 0},
    {"Weekdays128", "[vek]\r\nweekdays=128\r\n", 0, 128},
    {"NegativeWeekdays", "[vek]\r\nGame=-3\r\nweekdays=-1\r\n", -3, 0},
    {"Clamped", "[vek]\r\nGame=9999999999999999999999999999999\r\n", 2147483647, 0},
    {"ThirtyOneCharsRead", "[vek]\r\nGame=" + QByteArray(30, '0') + "1\r\n", 1, 0},
    {"ThirtySecondCharCut", "[vek]\r\nGame=" + QByteArray(31, '0') + "5\r\n", 0, 0},
    {"Garbage", QByteArray("\xff\xfe\x00[\x01\x02=\r\n\x00", 11), 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Files, CounterTest, testing::ValuesIn(kCounterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserStatisticFile, FreshProfileCreatesFolderChainAndReadsDefaults) {
    TempHome home;
    // Asking for the path creates the whole folder chain. A missing file reads the defaults shown,
    // and the first write creates the file with a section header and CRLF line ends.
    const QString file = settings::userStatisticFilePath();
    EXPECT_EQ(file, home.filePath(".local/share/Vantor/Halvard/Statistic.ini"));
    EXPECT_TRUE(QFileInfo(home.filePath(".local/share/Vantor/Halvard")).isDir());
    EXPECT_EQ(settings::readSetting(file, settings::user::kLastActiveDate), "0");
    EXPECT_EQ(settings::readSetting(file, settings::user::kKeepDays), "1");
    EXPECT_EQ(settings::readSetting(file, settings::user::kInstallDay), "");

    ASSERT_TRUE(settings::writeSetting(file, settings::user::kGameStarts, u"1"));
    EXPECT_EQ(home.readFile(".local/share/Vantor/Halvard/Statistic.ini"), "[vek]\r\nGame=1\r\n");
}

TEST(ProgramStatisticFile, HotkeysDefaultAndNoticeIsCutAtItsLimit) {
    TempHome home;
    const QString file = home.filePath("Statistic.ini");
    EXPECT_EQ(settings::readSetting(file, settings::program::kBossKey), "0,121");
    EXPECT_EQ(settings::readSetting(file, settings::program::kWindowSwitchKey), "2,9");
    EXPECT_EQ(settings::readSetting(file, settings::program::kSoundKey), "2,81");
    // 2000 characters are stored but only 1023 are read back: the notice is cut at its limit.
    home.writeFile("Statistic.ini", "[vek]\r\nPopInfo=" + QByteArray(2000, 'n') + "\r\n");
    EXPECT_EQ(settings::readSetting(file, settings::program::kNoticeRecord).size(), 1023);
}

}  // namespace
