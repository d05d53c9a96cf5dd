/*
 * Keeps the launcher's usage counters and day-based rules in the user statistics profile file.
 * Plain counters found through counterKey are read, incremented and written back. The gap, streak
 * and week rules measure from the last-active date, which is read once per object and cached,
 * while the gap and streak rules write today's date back. Dates come from the injected clock:
 * local calendar days for the rules, UTC for the install day.
 */
#include "UsageStatistics.h"

#include "LeadingNumber.h"
#include "settings.h"

#include <bit>

namespace {

constexpr quint32 kTodayBit = 0x01;
// These are bits 1 to 6, the six earlier days of a seven-day window, so a day shifted past bit 6
// drops out.
constexpr quint32 kEarlierDaysMask = 0x7E;
constexpr qint64 kDaysInTheMask = 7;

const ProfileKey* counterKey(int type) {
    switch (type) {
        case kStatisticPortalStart:
            return &settings::user::kPortalStarts;
        case kStatisticInstall:
            return &settings::user::kInstallStarts;
        case kStatisticUninstall:
            return &settings::user::kUninstallStarts;
        case kStatisticGameStart:
            return &settings::user::kGameStarts;
        case kStatisticUpdate:
            return &settings::user::kUpdates;
        default:
            return nullptr;
    }
}

// "2024/3/7" and "2024/03/07" alike; nothing for a text without two different "/" or for a
// date that is no calendar day from 1970 on.
std::optional<QDate> storedDate(const QString& text) {
    const qsizetype first = text.indexOf(u'/');
    const qsizetype last = text.lastIndexOf(u'/');
    if (first < 0 || first == last) {
        return std::nullopt;
    }
    const qint32 year = LeadingInt(QStringView(text).left(first));
    const qint32 month = LeadingInt(QStringView(text).mid(first + 1, last - first - 1));
    const qint32 day = LeadingInt(QStringView(text).mid(last + 1));
    const QDate date(year, month, day);
    // QDate accepts years before 1970, so that bound is checked on its own; month 2 with day 30
    // fails isValid.
    if (year < 1970 || !date.isValid()) {
        return std::nullopt;
    }
    return date;
}

}  // namespace

UsageStatistics::UsageStatistics(QString statisticsFile, std::function<QDateTime()> now)
    : m_file(std::move(statisticsFile)), m_now(std::move(now)) {}

quint32 UsageStatistics::CountStatistic(int type) {
    if (counterKey(type) != nullptr) {
        return countUp(type);
    }
    if (type != kStatisticGap && type != kStatisticStreak && type != kStatisticWeek) {
        return 0;
    }
    const qint64 days = daysSinceLastActive();
    switch (type) {
        // A last-active date three days back gives days 3 and a gap of 2, the two days missed;
        // yesterday or today gives 0.
        case kStatisticGap:
            writeLastActive();
            // A date in the future measures no absence.
            return days >= 2 ? static_cast<quint32>(days - 1) : 0;
        case kStatisticStreak: {
            writeLastActive();
            quint32 streak = 1;
            // The same day keeps the stored streak and the next day adds one. A longer break or a
            // future date restarts at 1. An unusable stored date counts as today, so the stored
            // streak is kept.
            if (days == 0 || days == 1) {
                streak = static_cast<quint32>(settings::readCounter(m_file, settings::user::kKeepDays)) +
                         (days == 1 ? 1 : 0);
            }
            settings::writeSetting(m_file, settings::user::kKeepDays, QString::number(streak));
            return streak;
        }
        default: {
            // After a week, or from a date in the future, no earlier day is known.
            const quint32 stored = settings::readWeekdays(m_file);
            // For example, stored 5 (today and two days ago) read one day later gives 5 << 1 = 10,
            // which the mask keeps as 10. Adding today makes 11, so three days had a start.
            const quint32 shifted = days >= 0 && days < kDaysInTheMask ? stored << days : 0;
            const quint32 week = (shifted & kEarlierDaysMask) | kTodayBit;
            settings::writeSetting(m_file, settings::user::kWeekdays, QString::number(week));
            return static_cast<quint32>(std::popcount(week));
        }
    }
}

QString UsageStatistics::installDay() const {
    return settings::readSetting(m_file, settings::user::kInstallDay);
}

quint32 UsageStatistics::countUp(int type) {
    const ProfileKey& key = *counterKey(type);
    const auto count = static_cast<quint32>(settings::readCounter(m_file, key)) + 1;
    settings::writeSetting(m_file, key, QString::number(count));
    if (type == kStatisticInstall) {
        // Only the install counter stamps the day, and it does so again at each install count. The
        // day is written as UTC yyyyMMdd, unlike the local slash dates of lstTime.
        settings::writeSetting(m_file, settings::user::kInstallDay,
                               m_now().toUTC().date().toString(QStringLiteral("yyyyMMdd")));
    }
    return count;
}

qint64 UsageStatistics::daysSinceLastActive() {
    if (!m_lastActive) {
        m_lastActive = settings::readSetting(m_file, settings::user::kLastActiveDate);
    }
    const QDate today = m_now().date();
    // Calendar days, not elapsed time: a day that daylight saving made 23 or 25 hours long is
    // still one day.
    return storedDate(*m_lastActive).value_or(today).daysTo(today);
}

void UsageStatistics::writeLastActive() {
    const QDate today = m_now().date();
    // Months and days are written unpadded, a form storedDate reads back.
    settings::writeSetting(m_file, settings::user::kLastActiveDate,
                           QStringLiteral("%1/%2/%3").arg(today.year()).arg(today.month()).arg(today.day()));
}
