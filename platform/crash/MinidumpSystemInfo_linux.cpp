/*
 * Gathers what a dump says about the machine: CPUID vendor, family, model and feature words, the
 * online processor count, kernel release numbers and uname text, boot time from /proc/stat, the
 * clock tick rate and the os-release file. DescribeSystem is the entry point and calls the helpers
 * in turn. A probe that fails does not stop the others; its field keeps its default or is clamped
 * into range.
 */
#include "platform/crash/MinidumpSystemInfo_linux.h"

#include "platform/crash/FileContents_linux.h"

#include <cpuid.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// Family and model follow the CPUID extension rules. For eax 0x000306C3: family 6, so the extended
// model 3 is added as 0x30, making model 0x3C, and the revision becomes 0x3C03.
void DescribeProcessor(minidump::SystemInfo& info) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) != 0) {
        info.vendorId[0] = ebx;
        info.vendorId[1] = edx;
        info.vendorId[2] = ecx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        info.versionInformation = eax;
        info.featureInformation = edx;
        unsigned family = (eax >> 8) & 0xF;
        unsigned model = (eax >> 4) & 0xF;
        if (family == 0xF) {
            family += (eax >> 20) & 0xFF;
        }
        if (family == 0x6 || family >= 0xF) {
            model += ((eax >> 16) & 0xF) << 4;
        }
        info.processorLevel = static_cast<std::uint16_t>(family);
        info.processorRevision = static_cast<std::uint16_t>((model << 8) | (eax & 0xF));
    }
    if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) != 0) {
        info.amdExtendedCpuFeatures = ebx;
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, which the clamp turns into 1; more than 255 processors is
    // stored as 255 to fit the byte.
    info.numberOfProcessors = static_cast<std::uint8_t>(std::clamp(processors, 1L, 255L));
}

// "6.1.0-18-amd64" gives 6, 1 and 0; what does not parse stays 0.
void DescribeKernelVersion(minidump::SystemInfo& info, std::string_view release) {
    // from_chars leaves a number unchanged when it fails, so it stays 0. A number stops at the
    // first non-digit, so "0-18" still yields 0 before the loop ends.
    std::uint32_t* const numbers[] = {&info.majorVersion, &info.minorVersion, &info.buildNumber};
    const char* at = release.data();
    const char* const end = release.data() + release.size();
    for (std::uint32_t* number : numbers) {
        const auto [next, error] = std::from_chars(at, end, *number);
        if (error != std::errc() || next == end || *next != '.') {
            break;
        }
        at = next + 1;
    }
}

// Searching for "\nbtime " matches the key only at the start of a line. A missing file or key
// gives 0.
std::uint64_t BootTime() {
    const std::string stat = ReadFileContents("/proc/stat").value_or(std::string());
    constexpr std::string_view kKey = "\nbtime ";
    const std::size_t at = stat.find(kKey);
    std::uint64_t seconds = 0;
    if (at != std::string::npos) {
        const char* first = stat.data() + at + kKey.size();
        std::from_chars(first, stat.data() + stat.size(), seconds);
    }
    return seconds;
}

}  // namespace

SystemDescription DescribeSystem() {
    SystemDescription system;
    system.info.processorArchitecture = minidump::kArchitectureAmd64;
    system.info.platformId = minidump::kPlatformLinux;
    DescribeProcessor(system.info);
    utsname names{};
    if (uname(&names) == 0) {
        DescribeKernelVersion(system.info, names.release);
        system.kernel =
            std::string(names.sysname) + " " + names.release + " " + names.version + " " + names.machine;
    }
    system.bootTime = BootTime();
    // sysconf returns -1 on failure, so the rate is kept at least 1.
    system.clockTicksPerSecond = std::max(sysconf(_SC_CLK_TCK), 1L);
    system.osRelease = ReadFileContents("/etc/os-release");
    if (!system.osRelease) {
        system.osRelease = ReadFileContents("/usr/lib/os-release");
    }
    return system;
}
