#pragma once

#include "StartupServices.h"
#include "StatisticAddresses.h"
#include "StatisticSender.h"
#include "UsageStatistics.h"

class COraven3App;

// What start-up reports for its role: counts as the role counts, then sends. Every role but the
// active start waits until its request has been sent, since the process ends right after.
void SendStartupStatistic(StartupStatistic which, COraven3App& app, UsageStatistics& usage);
