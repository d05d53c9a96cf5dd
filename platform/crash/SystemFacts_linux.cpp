/*
 * Collects the facts a crash summary gives about the machine: the OS name and kernel, memory
 * sizes, processor times, the first display adapter and a process's image path. Each Read function
 * fetches text from /etc, /proc or /sys and hands it to a function that works on the text alone,
 * so the parsing can also be fed prepared text. The helpers in the unnamed namespace trim text,
 * undo quoting, read numbers and look names up in pci.ids.
 */
#include "SystemFacts_linux.h"

#include "FileContents_linux.h"
#include "TextLines.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::string_view Trimmed(std::string_view text) {
    // The cast to unsigned char keeps std::isspace defined for bytes above 127.
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string JoinedWithBlank(std::string_view first, std::string_view second) {
    // The blank is added only when both parts are non-empty, so a missing version leaves no
    // trailing blank.
    return std::string(first) + (first.empty() || second.empty() ? "" : " ") + std::string(second);
}

// os-release values follow shell quoting: double quotes keep backslash escapes of $ ` " \,
// single quotes keep everything, and outside quotes a backslash escapes any character.
std::string Unquoted(std::string_view value) {
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                out += c;
            }
        } else if (c == '\\' && i + 1 < value.size() &&
                   (quote == 0 || std::string_view("$`\"\\").find(value[i + 1]) != std::string_view::npos)) {
            // Outside quotes a backslash escapes the next character, but inside double quotes only
            // before $ ` " or \; anywhere else it is kept as written. For example "Foo \"X\""
            // becomes Foo "X".
            out += value[++i];
        } else if (c == '"') {
            quote = quote == '"' ? 0 : '"';
        } else if (c == '\'' && quote == 0) {
            quote = '\'';
        } else {
            out += c;
        }
    }
    return out;
}

std::uint64_t ParseCount(std::string_view& text) {
    text = Trimmed(text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The view moves past the digits so that repeated calls walk along a line: " 12 34" gives 12
    // and leaves " 34". When no number starts the text, nothing is consumed and 0 is returned.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return error == std::errc() ? value : 0;
}

// sysfs gives ids as "0x10de"; pci.ids writes them as "10de".
std::string HexId(std::string_view sysfsText) {
    std::string_view id = Trimmed(sysfsText);
    if (id.starts_with("0x")) {
        id.remove_prefix(2);
    }
    // For example "0x10DE\n" becomes "10de".
    std::string lower(id);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// An id line of pci.ids without its leading tabs: the id, two blanks, the name.
bool IsIdLine(std::string_view line, const std::string& id, std::string& name) {
    // The name after the two blanks must not be empty, hence the strict size check.
    if (line.size() <= id.size() + 2 || !line.starts_with(id) || line.substr(id.size(), 2) != "  ") {
        return false;
    }
    name = line.substr(id.size() + 2);
    return true;
}

std::optional<std::string> NameFromPciIds(const std::string& pciIdsPath, const std::string& vendor,
                                          const std::string& device) {
    std::ifstream ids(pciIdsPath);
    std::string line;
    std::string vendorName;
    bool inVendor = false;
    while (std::getline(ids, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string name;
        // Vendor lines start without a tab, device lines with one and subsystem lines with two.
        // The search ends at the first line without a tab after the matching vendor, since all of
        // that vendor's devices follow it.
        if (line.front() != '\t') {
            if (inVendor) {
                return std::nullopt;
            }
            inVendor = IsIdLine(line, vendor, vendorName);
        } else if (inVendor && line.size() > 1 && line[1] != '\t' &&
                   IsIdLine(std::string_view(line).substr(1), device, name)) {
            return vendorName + " " + name;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<OsDescription> ReadOsDescription() {
    return ReadOsDescription({"/etc/os-release", "/usr/lib/os-release"});
}

std::optional<OsDescription> ReadOsDescription(const std::vector<std::string>& osReleasePaths) {
    for (const std::string& path : osReleasePaths) {
        // The first file that can be read wins even when it names no product; the name then falls
        // back to "Linux".
        const std::optional<std::string> osRelease = ReadFileContents(path);
        if (!osRelease) {
            continue;
        }
        OsDescription description;
        description.productName = ProductNameFromOsRelease(*osRelease);
        utsname kernel{};
        // When uname fails, kernelBuild stays empty and is64Bit stays false, but the description
        // is still returned.
        if (uname(&kernel) == 0) {
            description.kernelBuild = JoinedWithBlank(kernel.release, kernel.version);
            description.is64Bit = IsMachine64Bit(kernel.machine);
        }
        return description;
    }
    return std::nullopt;
}

std::string ProductNameFromOsRelease(std::string_view osRelease) {
    std::string prettyName;
    std::string name;
    ForEachLine(osRelease, [&](std::string_view line) {
        line = Trimmed(line);
        const std::size_t equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos) {
            return;
        }
        const std::string_view key = line.substr(0, equals);
        // A later line with the same key overwrites an earlier one.
        if (key == "PRETTY_NAME") {
            prettyName = Unquoted(line.substr(equals + 1));
        } else if (key == "NAME") {
            name = Unquoted(line.substr(equals + 1));
        }
    });
    // os-release(5) gives "Linux" as the default of both.
    return !prettyName.empty() ? prettyName : !name.empty() ? name : "Linux";
}

bool IsMachine64Bit(std::string_view machine) {
    // x86_64, aarch64, ia64, ppc64le, riscv64, mips64el, loongarch64... and the two without "64".
    return machine.find("64") != std::string_view::npos || machine == "s390x" || machine == "alpha";
}

MemoryStatus ReadMemoryStatus() {
    return ParseMemoryStatus(ReadFileContents("/proc/meminfo").value_or(""));
}

MemoryStatus ParseMemoryStatus(std::string_view meminfo) {
    MemoryStatus status;
    ForEachLine(meminfo, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        const std::string_view key = line.substr(0, colon);
        std::string_view rest = line.substr(colon + 1);
        // The kernel writes every size here in kB, meaning KiB.
        const std::uint64_t bytes = ParseCount(rest) * 1024;
        if (key == "MemTotal") {
            status.totalBytes = bytes;
        } else if (key == "MemAvailable") {
            status.availableBytes = bytes;
        }
    });
    return status;
}

std::optional<CpuTimes> ReadCpuTimes() {
    return ParseCpuTimes(ReadFileContents("/proc/stat").value_or(""));
}

std::optional<CpuTimes> ParseCpuTimes(std::string_view procStat) {
    std::optional<CpuTimes> times;
    ForEachLine(procStat, [&](std::string_view line) {
        // Only the first "cpu " line, the sum over all processors, is used; per-processor lines
        // begin "cpu0" and so on and never match.
        if (times || !line.starts_with("cpu ")) {
            return;
        }
        line.remove_prefix(4);
        // user nice system idle iowait irq softirq steal; guest time is inside user already.
        std::uint64_t field[8] = {};
        for (std::uint64_t& value : field) {
            // A field the line does not contain parses as zero.
            value = ParseCount(line);
        }
        const std::uint64_t idle = field[3] + field[4];
        // For example user 100, nice 5, system 50, idle 800, iowait 20, irq 3, softirq 2 and steal
        // 0 give idle 820, kernel 875 and user 105.
        times = CpuTimes{idle, field[2] + field[5] + field[6] + field[7] + idle, field[0] + field[1]};
    });
    return times;
}

long OnlineProcessorCount() {
    // sysconf gives -1 on failure, so at least one processor is always reported.
    return std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L);
}

std::string ReadDisplayAdapterName() {
    const std::string pciIds = access("/usr/share/misc/pci.ids", R_OK) == 0 ? "/usr/share/misc/pci.ids"
                                                                            : "/usr/share/hwdata/pci.ids";
    return ReadDisplayAdapterName("/sys/bus/pci/devices", pciIds);
}

std::string ReadDisplayAdapterName(const std::string& pciDevicesFolder, const std::string& pciIdsPath) {
    std::vector<std::filesystem::path> devices;
    std::error_code error;
    // The error_code overload leaves the loop empty instead of throwing when the folder cannot be
    // read.
    for (const auto& entry : std::filesystem::directory_iterator(pciDevicesFolder, error)) {
        devices.push_back(entry.path());
    }
    // Addresses are fixed-width hex (0000:00:02.0), so their text order is the bus order.
    std::sort(devices.begin(), devices.end());
    for (const std::filesystem::path& device : devices) {
        // Class 0x03: display controller (VGA, XGA, 3D, other).
        if (!ReadFileContents(device / "class").value_or("").starts_with("0x03")) {
            continue;
        }
        const std::string vendorId = HexId(ReadFileContents(device / "vendor").value_or(""));
        const std::string deviceId = HexId(ReadFileContents(device / "device").value_or(""));
        // The first display controller decides the result even when pci.ids does not know it,
        // giving for example "PCI 1234:abcd".
        return NameFromPciIds(pciIdsPath, vendorId, deviceId).value_or("PCI " + vendorId + ":" + deviceId);
    }
    return {};
}

std::string ReadProcessImagePath(pid_t pid) {
    if (pid <= 0) {
        return {};
    }
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    // A result that fills the whole buffer is treated as unreadable, since the path may have been
    // cut off.
    return length > 0 && length < static_cast<ssize_t>(sizeof target)
               ? std::string(target, static_cast<std::size_t>(length))
               : std::string();
}
