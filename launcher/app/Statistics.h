#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "StartupServices.h"

class COraven3App;
class ManualResetEvent;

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

// The current user's device code: 32 lowercase hexadecimal digits, the MD5 of a GUID kept in
// the registry and made on first use.
QString GetDeviceCode();

// The requests' full addresses on the client host; empty when over 511 characters.
QString InstallStatisticAddress(quint32 count, const QString& deviceCode);
QString UninstallStatisticAddress(quint32 count);
QString UpdateStatisticAddress(quint32 count);
QString PortalStatisticAddress(quint32 count);
QString ActiveStatisticAddress(quint32 count, quint32 apartDays, quint32 keepDays, quint32 weekDays,
                               const QString& installDay, const QString& deviceCode);

// Sends `address` on a thread of its own and returns once that thread has copied it, or with
// `waitForRequest` once the request has been sent (or failed). The events are shared with the
// thread, which outlives the call.
void SendStatistic(const QString& address, bool waitForRequest,
                   const std::shared_ptr<ManualResetEvent>& urlCopied,
                   const std::shared_ptr<ManualResetEvent>& requestDone);

// What start-up reports for its role: counts as the role counts, then sends. Every role but the
// active start waits until its request has been sent, since the process ends right after.
void SendStartupStatistic(StartupStatistic which, COraven3App& app, UsageStatistics& usage);
