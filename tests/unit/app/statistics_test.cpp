/*
 * Tests the usage statistics: per-start counters and active-day figures kept in an ini file in a
 * temporary home, the device code built from a per-user registry identifier, and the report
 * addresses built from those figures. UsageStatistics takes the file path and a clock function, so
 * each test fixes the time together with its time zone. A new UsageStatistics per start stands for
 * a fresh process, so figures carry from one start to the next only through the file.
 */
#include "Statistics.h"

#include "TempHome.h"
#include "endpoints.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "settings.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Qt::StringLiterals;

// The fields match the address parameters count, apartdays, keepdays and weekdays; the defaulted
// == lets whole rows be compared.
struct ActiveCounts {
    quint32 count = 0;
    quint32 apartDays = 0;
    quint32 keepDays = 0;
    quint32 weekDays = 0;
    bool operator==(const ActiveCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ActiveCounts& counts) {
    return out << "count " << counts.count << ", apartdays " << counts.apartDays << ", keepdays "
               << counts.keepDays << ", weekdays " << counts.weekDays;
}

// The user statistics file of a temporary home and a clock the test sets.
class UsageFixture : public testing::Test {
protected:
    QString file() const { return m_home.filePath("Statistic.ini"); }

    // One active start, as a fresh process counts it, at `time` (local to its time zone).
    ActiveCounts startAt(const QDateTime& time) {
        // The clock lambda returns the fixed time, so every date the object works out comes from
        // it.
        UsageStatistics usage(file(), [time] { return time; });
        ActiveCounts counts;
        counts.weekDays = usage.CountStatistic(kStatisticWeek);
        counts.keepDays = usage.CountStatistic(kStatisticStreak);
        counts.apartDays = usage.CountStatistic(kStatisticGap);
        counts.count = usage.CountStatistic(kStatisticGameStart);
        return counts;
    }

    void store(QStringView key, const QString& value) const {
        profile::writeString(file(), settings::kStatisticSection, key, value);
    }
    QString stored(QStringView key) const {
        // Reads with an empty default and at most 64 characters, so a missing key compares as an
        // empty string.
        return profile::readString(file(), settings::kStatisticSection, key, u"", 64);
    }

    TempHome m_home;
};

// Noon is the default, so a start stays well inside its calendar day unless a row asks for another
// hour.
QDateTime at(const char* zone, int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(zone));
}

struct StartsCase {
    const char* name;
    std::vector<QDateTime> starts;
    ActiveCounts last;
};

void PrintTo(const StartsCase& row, std::ostream* out) {
    *out << row.name;
}

class ActiveStarts : public UsageFixture, public testing::WithParamInterface<StartsCase> {};

// Only the figures of the last start are compared; earlier starts matter only through what they
// left in the file.
TEST_P(ActiveStarts, CountTheReturnsByCalendarDays) {
    ActiveCounts counts;
    for (const QDateTime& start : GetParam().starts) {
        counts = startAt(start);
    }
    EXPECT_EQ(counts, GetParam().last);
}

const char* const kShanghai = "Asia/Shanghai";

// Rows read {count, apartDays, keepDays, weekDays}, and days are calendar dates in the start's own
// zone, not 24-hour spans. In ThreeDaysAway the 8th and 9th are missed, giving apartDays 2 and a
// streak that restarts at 1, while the 6th, 7th and 10th give weekDays 3. In AfterMoreThanAWeek, 1
// March to 20 March leaves 18 days between. Eight straight days cap weekDays at 7.
INSTANTIATE_TEST_SUITE_P(
    Days, ActiveStarts,
    testing::Values(
        StartsCase{"FirstStart", {at(kShanghai, 2024, 3, 7)}, {1, 0, 1, 1}},
        StartsCase{"ConsecutiveDays", {at(kShanghai, 2024, 3, 7), at(kShanghai, 2024, 3, 8)}, {2, 0, 2, 2}},
        // A minute apart, but on two calendar days.
        StartsCase{"AcrossMidnight",
                   {at(kShanghai, 2024, 3, 7, 23, 59), at(kShanghai, 2024, 3, 8, 0, 0)},
                   {2, 0, 2, 2}},
        StartsCase{
            "TwiceOnOneDay", {at(kShanghai, 2024, 3, 7, 9), at(kShanghai, 2024, 3, 7, 18)}, {2, 0, 1, 1}},
        // Today's bit and the two days before the absence, shifted by three.
        StartsCase{"ThreeDaysAway",
                   {at(kShanghai, 2024, 3, 6), at(kShanghai, 2024, 3, 7), at(kShanghai, 2024, 3, 10)},
                   {3, 2, 1, 3}},
        StartsCase{"AWeekOfDays",
                   {at(kShanghai, 2024, 3, 1), at(kShanghai, 2024, 3, 2), at(kShanghai, 2024, 3, 3),
                    at(kShanghai, 2024, 3, 4), at(kShanghai, 2024, 3, 5), at(kShanghai, 2024, 3, 6),
                    at(kShanghai, 2024, 3, 7), at(kShanghai, 2024, 3, 8)},
                   {8, 0, 8, 7}},
        StartsCase{
            "AfterMoreThanAWeek", {at(kShanghai, 2024, 3, 1), at(kShanghai, 2024, 3, 20)}, {2, 18, 1, 1}},
        // The clocks go forward: the second day has 23 hours, and a start at the same hour is
        // less than 24 hours later.
        StartsCase{"SpringForwardInBerlin",
                   {at("Europe/Berlin", 2024, 3, 30, 23, 30), at("Europe/Berlin", 2024, 3, 31, 23, 30)},
                   {2, 0, 2, 2}},
        StartsCase{"SpringForwardInNewYork",
                   {at("America/New_York", 2024, 3, 9, 23, 30), at("America/New_York", 2024, 3, 10, 23, 0)},
                   {2, 0, 2, 2}},
        StartsCase{"FallBackInBerlin",
                   {at("Europe/Berlin", 2024, 10, 26, 0, 30), at("Europe/Berlin", 2024, 10, 27, 23, 30)},
                   {2, 0, 2, 2}},
        // The clock set back: the streak starts over, and no absence or earlier day is known.
        StartsCase{"ClockSetBack", {at(kShanghai, 2030, 1, 1), at(kShanghai, 2024, 3, 7)}, {2, 0, 1, 1}}));

// With keepdays 3 stored and a start on 2024/3/8: 2024/3/7 extends the streak to 4, and 2024/3/6
// leaves one day between and restarts it at 1. Garbage reads as today, so the streak stays 3 with
// no gap. This covers a bad month, a bad day, a year before 1970 and a missing part. The
// far-future year acts like a clock set back, giving 1.
TEST_F(UsageFixture, StoredDatesReadWithOrWithoutLeadingZerosAndGarbageAsToday) {
    struct {
        const char* stored;
        ActiveCounts counts;
    } const cases[] = {
        {"2024/3/7", {1, 0, 4, 1}},   {"2024/03/07", {1, 0, 4, 1}}, {"2024/3/6", {1, 1, 1, 1}},
        {"abc", {1, 0, 3, 1}},        {"2024/13/7", {1, 0, 3, 1}},  {"2024/2/30", {1, 0, 3, 1}},
        {"1969/12/31", {1, 0, 3, 1}}, {"2024/3", {1, 0, 3, 1}},     {"99999999999/3/7", {1, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        // Removes the file so each row starts from only the two keys it stores.
        QFile::remove(file());
        store(u"lstTime", QString::fromLatin1(c.stored));
        store(u"keepdays", "3");
        // A day after 2024/3/7 for the valid dates; garbage counts as today; a year beyond reach
        // is still a date in the future.
        EXPECT_EQ(startAt(at(kShanghai, 2024, 3, 8)), c.counts) << c.stored;
        // Whatever was read, the last start is written back without leading zeros.
        EXPECT_EQ(stored(u"lstTime"), "2024/3/8") << c.stored;
    }
}

// An out-of-range stored week value reads as empty, so only today is counted and 1 is written
// back.
TEST_F(UsageFixture, WeekMaskAboveItsRangeReadsAsEmpty) {
    store(u"lstTime", "2024/3/7");
    store(u"weekdays", "200");
    EXPECT_EQ(startAt(at(kShanghai, 2024, 3, 8)).weekDays, 1u);
    EXPECT_EQ(stored(u"weekdays"), "1");
}

// Each counter starts at 1 on its first call and goes up by one per call, so two calls each store
// 2.
TEST_F(UsageFixture, CountersGrowAndTheInstallRemembersItsUtcDay) {
    // 07:00 in Shanghai is still the day before in UTC.
    const QDateTime morning = at(kShanghai, 2024, 3, 8, 7);
    UsageStatistics usage(file(), [morning] { return morning; });
    for (const int type : {kStatisticPortalStart, kStatisticInstall, kStatisticUninstall, kStatisticGameStart,
                           kStatisticUpdate}) {
        EXPECT_EQ(usage.CountStatistic(type), 1u) << type;
        EXPECT_EQ(usage.CountStatistic(type), 2u) << type;
    }
    // UTC+8 puts 07:00 on 8 March at 23:00 on 7 March in UTC, hence 20240307.
    EXPECT_EQ(usage.installDay(), "20240307");
    // Types outside the known ones count nothing and return 0.
    EXPECT_EQ(usage.CountStatistic(8), 0u);
    EXPECT_EQ(usage.CountStatistic(-1), 0u);
    EXPECT_EQ(stored(u"Vantor") + stored(u"Inst") + stored(u"UnInst") + stored(u"Game") + stored(u"Update"),
              "22222");
}

// The code is 32 lower-case hex digits, stable within one home, and it changes with a new home
// whose registry holds no identifier yet.
TEST(DeviceCode, StableForAUserAndDifferentForAnother) {
    const QRegularExpression digest("^[0-9a-f]{32}$");
    QString first;
    {
        const TempHome home;
        first = GetDeviceCode();
        EXPECT_TRUE(digest.match(first).hasMatch()) << first.toStdString();
        EXPECT_EQ(GetDeviceCode(), first);
        // The GUID behind it: upper case, 8-4-4-16.
        const std::optional<RegistryValue> guid =
            Registry(RegistryRoot::CurrentUser).value(settings::kDeviceIdKey.toString(), {});
        ASSERT_TRUE(guid);
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{16}$")
                        .match(guid->text)
                        .hasMatch())
            << guid->text.toStdString();
    }
    // The first TempHome was destroyed at the end of the block, so this home stands for a
    // different user.
    const TempHome otherUser;
    EXPECT_NE(GetDeviceCode(), first);
    // A stored identifier is hashed as it is.
    Registry(RegistryRoot::CurrentUser).setString(settings::kDeviceIdKey.toString(), {}, "fixed");
    EXPECT_EQ(GetDeviceCode(), "cec315e3d0975e5cc2811d5d8725f149");
}

TEST(StatisticAddresses, CarryTheirCountsInTheirFormats) {
    // Every address shares this host prefix and carries tag and ver before its own counts.
    const QString host = "http://" + endpoints::clientHost() + '/';
    const QString code(32, u'a');
    EXPECT_EQ(InstallStatisticAddress(3, code),
              host + "install.htm?tag=vek&ver=3.0.1.3&count=3&deviceCode=" + code);
    EXPECT_EQ(UninstallStatisticAddress(2), host + "uninstall.htm?tag=vek&ver=3.0.1.3&count=2");
    // The largest quint32 is printed in full, without sign or wrap.
    EXPECT_EQ(UpdateStatisticAddress(4294967295u), host + "update.htm?tag=vek&ver=3.0.1.3&count=4294967295");
    EXPECT_EQ(PortalStatisticAddress(1), host + "active.htm?tag=webvantor&ver=3.0.1.3&count=1");
    EXPECT_EQ(
        ActiveStatisticAddress(5, 2, 1, 3, "20240307", code),
        host +
            "active.htm?tag=vek&ver=3.0.1.3&count=5&apartdays=2&keepdays=1&weekdays=3&installDay=20240307"
            "&deviceCode=" +
            code);
    // The install day is read from a file anyone can edit: it stays one value.
    EXPECT_EQ(
        ActiveStatisticAddress(1, 0, 1, 1, "1&count=99", code),
        host +
            "active.htm?tag=vek&ver=3.0.1.3&count=1&apartdays=0&keepdays=1&weekdays=1&installDay=1%26count%"
            "3D99&deviceCode=" +
            code);
    // A 500-character install day makes the builder return an empty address.
    EXPECT_TRUE(ActiveStatisticAddress(1, 0, 1, 1, QString(500, u'9'), code).isEmpty());
}

}  // namespace
