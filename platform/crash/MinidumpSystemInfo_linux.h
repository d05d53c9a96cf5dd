#pragma once

#include "platform/crash/MinidumpFormat.h"

#include <cstdint>
#include <optional>
#include <string>

// What a dump says about the machine it was written on.
struct SystemDescription {
    minidump::SystemInfo info{};  // all but the RVA of `kernel`
    std::string kernel;           // uname: "Linux <release> <version> <machine>"
    std::uint64_t bootTime = 0;   // seconds since the epoch
    long clockTicksPerSecond = 100;
    std::optional<std::string> osRelease;
};

SystemDescription DescribeSystem();
