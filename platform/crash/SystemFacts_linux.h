#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the crash summary tells about the machine, read from uname, /proc and /sys. Texts are
// UTF-8 as the system gives them.

struct OsDescription {
    std::string kernelBuild;  // uname's release and version, one blank between
    std::string productName;  // os-release PRETTY_NAME, else NAME, else "Linux"
    bool is64Bit = false;     // from uname's machine: the kernel's width, not this program's
    std::string systemRoot = "/";
};

// Empty when neither /etc/os-release nor /usr/lib/os-release can be read.
std::optional<OsDescription> ReadOsDescription();
// The same from the first readable of `osReleasePaths`.
std::optional<OsDescription> ReadOsDescription(const std::vector<std::string>& osReleasePaths);
// The product name an os-release file gives, with its shell-style quoting undone.
std::string ProductNameFromOsRelease(std::string_view osRelease);
bool IsMachine64Bit(std::string_view machine);

struct MemoryStatus {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};

// Zeros for what /proc/meminfo does not tell.
MemoryStatus ReadMemoryStatus();
MemoryStatus ParseMemoryStatus(std::string_view meminfo);

// Clock ticks in the terms of a Windows system time reading, which the load formula of the
// summary expects: kernel time includes idle time.
struct CpuTimes {
    std::uint64_t idle = 0;    // idle + iowait
    std::uint64_t kernel = 0;  // system + irq + softirq + steal + idle + iowait
    std::uint64_t user = 0;    // user + nice
};

// The totals over all processors; empty when /proc/stat has no "cpu" line.
std::optional<CpuTimes> ReadCpuTimes();
std::optional<CpuTimes> ParseCpuTimes(std::string_view procStat);

long OnlineProcessorCount();

// The first display controller on the PCI bus, named from pci.ids when it knows the device,
// else "PCI vvvv:dddd". Empty when there is none.
std::string ReadDisplayAdapterName();
std::string ReadDisplayAdapterName(const std::string& pciDevicesFolder, const std::string& pciIdsPath);

// The file the process runs; a file deleted since keeps the kernel's " (deleted)" after its
// path, since the path then names something else or nothing. Empty when it cannot be read:
// no permission, a kernel thread, a process that has ended.
std::string ReadProcessImagePath(pid_t pid);
