#include "Statistics.h"

#include "COraven3App.h"
#include "HttpFetch.h"
#include "LeadingNumber.h"
#include "ProductVersion.h"
#include "endpoints.h"
#include "platform/ManualResetEvent.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "settings.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUuid>

#include <bit>
#include <thread>

namespace {

constexpr qsizetype kMaxAddressChars = 511;
constexpr int kDeviceIdChars = 64;
constexpr quint32 kTodayBit = 0x01;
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
    if (year < 1970 || !date.isValid()) {
        return std::nullopt;
    }
    return date;
}

QString withClientHost(const QString& objectAndQuery) {
    const QString address = "http://" + endpoints::clientHost() + '/' + objectAndQuery;
    return address.size() > kMaxAddressChars ? QString() : address;
}

// The object and its tag, then the version and the count.
QString countQuery(const char* objectAndTag, quint32 count) {
    return withClientHost(QString::fromLatin1(objectAndTag) + "&ver=" + ProductVersion() +
                          "&count=" + QString::number(count));
}

// Formatted by hand: three hyphens, not the four of the usual text form.
QString guidText(const QUuid& guid) {
    QString text = QStringLiteral("%1-%2-%3-")
                       .arg(guid.data1, 8, 16, QChar(u'0'))
                       .arg(guid.data2, 4, 16, QChar(u'0'))
                       .arg(guid.data3, 4, 16, QChar(u'0'));
    for (const uchar byte : guid.data4) {
        text += QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0'));
    }
    return text.toUpper();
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
        case kStatisticGap:
            writeLastActive();
            // A date in the future measures no absence.
            return days >= 2 ? static_cast<quint32>(days - 1) : 0;
        case kStatisticStreak: {
            writeLastActive();
            quint32 streak = 1;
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
    settings::writeSetting(m_file, settings::user::kLastActiveDate,
                           QStringLiteral("%1/%2/%3").arg(today.year()).arg(today.month()).arg(today.day()));
}

QString GetDeviceCode() {
    Registry registry(RegistryRoot::CurrentUser);
    const QString key = settings::kDeviceIdKey.toString();
    QString deviceId;
    if (const std::optional<RegistryValue> stored = registry.value(key, {});
        stored && stored->type == RegistryValue::Type::String) {
        deviceId = stored->text.left(kDeviceIdChars);
    }
    if (deviceId.isEmpty()) {
        deviceId = guidText(QUuid::createUuid());
        registry.setString(key, {}, deviceId);
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(codepage::toAnsi(deviceId), QCryptographicHash::Md5).toHex());
}

QString InstallStatisticAddress(quint32 count, const QString& deviceCode) {
    return withClientHost("install.htm?tag=vek&ver=" + ProductVersion() + "&count=" + QString::number(count) +
                          "&deviceCode=" + deviceCode);
}

QString UninstallStatisticAddress(quint32 count) {
    return countQuery("uninstall.htm?tag=vek", count);
}

QString UpdateStatisticAddress(quint32 count) {
    return countQuery("update.htm?tag=vek", count);
}

QString PortalStatisticAddress(quint32 count) {
    return countQuery("active.htm?tag=webvantor", count);
}

QString ActiveStatisticAddress(quint32 count, quint32 apartDays, quint32 keepDays, quint32 weekDays,
                               const QString& installDay, const QString& deviceCode) {
    // The install day comes from a file anyone can edit: it can only ever be one value.
    return withClientHost("active.htm?tag=vek&ver=" + ProductVersion() + "&count=" + QString::number(count) +
                          "&apartdays=" + QString::number(apartDays) + "&keepdays=" +
                          QString::number(keepDays) + "&weekdays=" + QString::number(weekDays) +
                          "&installDay=" + QString::fromLatin1(QUrl::toPercentEncoding(installDay)) +
                          "&deviceCode=" + deviceCode);
}

void SendStatistic(const QString& address, bool waitForRequest,
                   const std::shared_ptr<ManualResetEvent>& urlCopied,
                   const std::shared_ptr<ManualResetEvent>& requestDone) {
    std::thread([address, urlCopied, requestDone] {
        if (urlCopied) {
            urlCopied->set();
        }
        HttpSendGet(address);
        if (requestDone) {
            requestDone->set();
        }
    }).detach();
    if (urlCopied) {
        urlCopied->wait();
        urlCopied->reset();
    }
    if (waitForRequest && requestDone) {
        requestDone->wait();
    }
}

void SendStartupStatistic(StartupStatistic which, COraven3App& app, UsageStatistics& usage) {
    QString address;
    switch (which) {
        case StartupStatistic::Install:
            address = InstallStatisticAddress(usage.CountStatistic(kStatisticInstall), GetDeviceCode());
            break;
        case StartupStatistic::Uninstall:
            address = UninstallStatisticAddress(usage.CountStatistic(kStatisticUninstall));
            break;
        case StartupStatistic::Update:
            address = UpdateStatisticAddress(usage.CountStatistic(kStatisticUpdate));
            break;
        case StartupStatistic::Portal:
            address = PortalStatisticAddress(usage.CountStatistic(kStatisticPortalStart));
            break;
        case StartupStatistic::Active: {
            // In this order: each rule reads what the one before it wrote.
            const quint32 week = usage.CountStatistic(kStatisticWeek);
            const quint32 streak = usage.CountStatistic(kStatisticStreak);
            const quint32 gap = usage.CountStatistic(kStatisticGap);
            const quint32 starts = usage.CountStatistic(kStatisticGameStart);
            address = ActiveStatisticAddress(starts, gap, streak, week, usage.installDay(), GetDeviceCode());
            break;
        }
    }
    if (!address.isEmpty()) {
        SendStatistic(address, which != StartupStatistic::Active, app.m_hUrlCopied, app.m_hRequestDone);
    }
}
