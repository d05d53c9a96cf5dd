#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// What CountStatistic counts; each keeps its own key of the user statistics file.
enum StatisticType : int {
    kStatisticPortalStart = 0,
    kStatisticInstall = 1,
    kStatisticUninstall = 2,
    kStatisticGameStart = 3,
    kStatisticGap = 4,
    kStatisticStreak = 5,
    kStatisticWeek = 6,
    kStatisticUpdate = 7,
};

// The launcher's usage counts in the user statistics file. One per process: the last-active
// date is read once, by the first gap, streak or week count, so that all three rules of one
// start measure against the previous start.
class UsageStatistics {
public:
    // `now` is the local time, in the player's time zone.
    UsageStatistics(QString statisticsFile, std::function<QDateTime()> now);

    // The new counter value, days of absence, the streak or the days of the week with a start;
    // 0 for an unknown type.
    quint32 CountStatistic(int type);
    // "installDay" as stored: the UTC day of the first install-time start, or empty.
    QString installDay() const;

private:
    quint32 countUp(int type);
    // Whole calendar days from the last-active date to today; today when none is usable.
    qint64 daysSinceLastActive();
    void writeLastActive();

    QString m_file;
    std::function<QDateTime()> m_now;
    std::optional<QString> m_lastActive;
};
