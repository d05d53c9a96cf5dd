#pragma once

#include "Behaviours.h"
#include "Notices.h"

#include <httplib.h>

#include <string_view>

// Requests below this prefix steer the simulator; they are neither content nor logged.
inline constexpr std::string_view kControlPrefix = "/__sim/";

// POST /__sim/behaviour (one rule as JSON), POST /__sim/notice (which notice, as JSON),
// POST /__sim/reset (both back as at start-up), GET /__sim/health.
void answerControl(BehaviourTable& behaviours, NoticeBoard& notices, const httplib::Request& request,
                   httplib::Response& response);
