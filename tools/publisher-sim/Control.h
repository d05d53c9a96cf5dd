#pragma once

#include "Behaviours.h"

#include <httplib.h>

#include <string_view>

// Requests below this prefix steer the simulator; they are neither content nor logged.
inline constexpr std::string_view kControlPrefix = "/__sim/";

// POST /__sim/behaviour (one rule as JSON), POST /__sim/reset, GET /__sim/health.
void answerControl(BehaviourTable& behaviours, const httplib::Request& request, httplib::Response& response);
