/*
 * Picks the counter for the role, counts it and builds the role's address, then hands the address
 * to a StatisticSender made over the application's two events.
 */
#include "Statistics.h"

#include "COraven3App.h"

void SendStartupStatistic(StartupStatistic which, COraven3App& app, UsageStatistics& usage) {
    QString address;
    switch (which) {
        case StartupStatistic::Install:
            // The count is taken before the address is built. The counter is therefore written
            // back even when the address comes out empty and nothing is sent.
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
    // The address is empty when withClientHost refused it for length, or when `which` matched no
    // case.
    if (!address.isEmpty()) {
        StatisticSender(app.m_hUrlCopied, app.m_hRequestDone)
            .SendStatistic(address, which != StartupStatistic::Active);
    }
}
