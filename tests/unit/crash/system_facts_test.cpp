/*
 * Tests the Linux readers that gather system facts for a crash report, each against inputs it can
 * control: os-release text and candidate files, machine names, meminfo and stat text, a device
 * tree with a PCI ID list, live child processes and programs run through RunAndCapture. File-based
 * cases build their fixtures in a TempFolder, so every row starts from an empty tree that is
 * removed when the row ends. The process cases fork real children and reap them before the test
 * returns.
 */
#include "WaitUntil.h"
#include "platform/crash/RunAndCapture_linux.h"
#include "platform/crash/SystemFacts_linux.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixture files in a fresh folder that goes with the object.
class TempFolder {
public:
    // Only joins the relative name onto the temporary folder and creates nothing, so it also names
    // paths that a case needs to stay missing.
    std::string path(const std::string& relative) const {
        return m_dir.filePath(QString::fromStdString(relative)).toStdString();
    }
    // Creates any missing parent folders first, then writes in binary mode so no line endings are
    // translated, and returns the full path so a caller can pass it straight to the function under
    // test.
    std::string write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    // QTemporaryDir removes the folder and everything in it when the TempFolder is destroyed.
    QTemporaryDir m_dir;
};

}  // namespace

TEST(OsDescription, ProductNameIsPrettyNameElseNameElseLinux) {
    const struct {
        std::string osRelease;
        std::string productName;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION_ID=40\n", "Fedora"},
        {"PRETTY_NAME=''\nNAME='Arch Linux'\n", "Arch Linux"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME \\n\"\n", "Say \"hi\" \\ $HOME \\n"},
        {"PRETTY_NAME='Single \\ kept'\n", "Single \\ kept"},
        {"# PRETTY_NAME=\"Commented out\"\nNAME=Plain\\ Name\n", "Plain Name"},
        {"PRETTY_NAME=\"深度操作系统 20\"\r\n", "深度操作系统 20"},
        {"ID=minimal\n", "Linux"},
        {"", "Linux"},
    };
    // Streaming the input after the check makes a failing row name itself.
    for (const auto& row : cases) {
        EXPECT_EQ(ProductNameFromOsRelease(row.osRelease), row.productName) << row.osRelease;
    }
}

// ReadOsDescription takes the candidate files in order and uses the first one it can read.
TEST(OsDescription, ComesFromTheFirstReadableOsReleaseFile) {
    TempFolder folder;
    const std::string etc = folder.write("etc/os-release", "PRETTY_NAME=\"From etc\"\n");
    const std::string lib = folder.write("usr/lib/os-release", "PRETTY_NAME=\"From lib\"\n");
    const std::string missing = folder.path("missing/os-release");

    // Both files exist, so the first in the list wins even though the second is also readable.
    EXPECT_EQ(ReadOsDescription({etc, lib})->productName, "From etc");
    const std::optional<OsDescription> fallback = ReadOsDescription({missing, lib});
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->productName, "From lib");
    // The fixture files hold only PRETTY_NAME, so the system root and the kernel build must come
    // from somewhere other than the os-release text.
    EXPECT_EQ(fallback->systemRoot, "/");
    EXPECT_FALSE(fallback->kernelBuild.empty());
    // With no readable candidate the result is an empty optional, not a description filled with
    // defaults.
    EXPECT_FALSE(ReadOsDescription({missing, folder.path("missing/other")}));
}

// The 64-bit names include some without a trailing 64, such as "s390x" and "alpha", while "s390",
// "riscv32" and an empty name count as 32-bit.
TEST(OsDescription, KernelWidthFollowsTheMachineName) {
    for (const char* machine : {"x86_64", "aarch64", "aarch64_be", "ia64", "ppc64le", "s390x", "riscv64",
                                "mips64", "loongarch64", "alpha"}) {
        EXPECT_TRUE(IsMachine64Bit(machine)) << machine;
    }
    for (const char* machine : {"i686", "i386", "armv7l", "s390", "mips", "ppc", "riscv32", ""}) {
        EXPECT_FALSE(IsMachine64Bit(machine)) << machine;
    }
}

// Only MemTotal and MemAvailable are used, not MemFree, and kB is multiplied by 1024: 9876543 kB
// becomes 10113580032 bytes.
TEST(MemoryStatus, ReadsTotalAndAvailableInBytes) {
    const MemoryStatus status = ParseMemoryStatus(
        "MemTotal:       16318420 kB\nMemFree:         1021340 kB\nMemAvailable:    9876543 kB\n"
        "Buffers:          345678 kB\n");
    EXPECT_EQ(status.totalBytes, 16318420ull * 1024);
    EXPECT_EQ(status.availableBytes, 9876543ull * 1024);

    // Text without the keys leaves both values at zero rather than failing.
    const MemoryStatus unknown = ParseMemoryStatus("");
    EXPECT_EQ(unknown.totalBytes, 0u);
    EXPECT_EQ(unknown.availableBytes, 0u);
}

// For the first row, which has all ten fields: idle is idle+iowait = 40+50 = 90; user is user+nice
// = 10+20 = 30; kernel is system+idle+iowait+irq+softirq+steal = 30+40+50+60+70+80 = 330, with
// guest and guest_nice left out. With only four fields, kernel is 30+40 = 70. Only the aggregate
// "cpu " line is read, so text with just "cpu0" gives nothing.
TEST(CpuTimes, IowaitIsIdleNiceIsUserAndKernelIncludesIdle) {
    const struct {
        std::string procStat;
        std::optional<CpuTimes> times;
    } cases[] = {
        // user nice system idle iowait irq softirq steal guest guest_nice
        {"cpu  10 20 30 40 50 60 70 80 90 100\ncpu0 1 2 3 4 5 6 7 8 9 10\nintr 5\n", CpuTimes{90, 330, 30}},
        {"cpu  10 20 30 40\n", CpuTimes{40, 70, 30}},
        {"cpu0 10 20 30 40\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : cases) {
        const std::optional<CpuTimes> times = ParseCpuTimes(row.procStat);
        // ASSERT stops the test on a mismatch, so row.times is dereferenced below only when both
        // sides hold a value.
        ASSERT_EQ(times.has_value(), row.times.has_value()) << row.procStat;
        if (times) {
            EXPECT_EQ(times->idle, row.times->idle) << row.procStat;
            EXPECT_EQ(times->kernel, row.times->kernel) << row.procStat;
            EXPECT_EQ(times->user, row.times->user) << row.procStat;
        }
    }
}

// Each device folder mimics a PCI device with hex class, vendor and device files. Class 0x03xxxx
// is a display controller and 0x060000 is not. Although 01:00.0 is written first, 00:02.0 is
// chosen, so devices are taken in address order. In the ID list a device line sits one tab under
// its vendor, and two tabs mark a subsystem. The same device ID under another vendor, or only as a
// subsystem, must not match. Without a name the result is "PCI vendor:device" in lowercase hex
// without 0x. Matching ignores case.
TEST(DisplayAdapter, FirstDisplayControllerOnTheBusNamedFromPciIds) {
    struct Device {
        std::string address;
        std::string pciClass;
        std::string vendor;
        std::string device;
    };
    const std::vector<Device> machine = {
        {"0000:01:00.0", "0x030200", "0x10de", "0x1c8d"},
        {"0000:00:02.0", "0x030000", "0x8086", "0x3e92"},
        {"0000:00:00.0", "0x060000", "0x8086", "0x3e0f"},
    };
    const std::string knownIds =
        "# vendors, their devices, their subsystems\n"
        "10de  NVIDIA Corporation\n"
        "\t3e92  Listed under another vendor\n"
        "8086  Intel Corporation\n"
        "\t3e0f  8th Gen Core 4-core Desktop Processor Host Bridge\n"
        "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n"
        "\t\t1028 0869  Vostro 3470\n"
        "C 03  Display controller\n";
    const std::string subsystemOnlyIds =
        "10de  NVIDIA Corporation\n"
        "\t3e92  Listed under another vendor\n"
        "8086  Intel Corporation\n"
        "\t\t3e92 0001  A subsystem, not a device\n"
        "8087  Intel Corporation\n"
        "\t3e92  Listed under the next vendor\n";
    const struct {
        const char* name;
        std::vector<Device> devices;
        std::optional<std::string> pciIds;
        std::string adapter;
    } cases[] = {
        {"named", machine, knownIds, "Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]"},
        {"no pci.ids", machine, std::nullopt, "PCI 8086:3e92"},
        {"device unknown to its vendor", machine, subsystemOnlyIds, "PCI 8086:3e92"},
        {"ids in capitals",
         {{"0000:00:02.0", "0x030000", "0x8086", "0x3E92"}},
         knownIds,
         "Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]"},
        {"no display controller", {machine[2]}, knownIds, ""},
        {"no bus", {}, knownIds, ""},
    };
    for (const auto& row : cases) {
        TempFolder folder;
        for (const Device& device : row.devices) {
            folder.write("devices/" + device.address + "/class", device.pciClass + "\n");
            folder.write("devices/" + device.address + "/vendor", device.vendor + "\n");
            folder.write("devices/" + device.address + "/device", device.device + "\n");
        }
        // Without ID text the path is named but never created, which simulates a machine with no
        // pci.ids file.
        const std::string pciIds = row.pciIds ? folder.write("pci.ids", *row.pciIds) : folder.path("pci.ids");
        EXPECT_EQ(ReadDisplayAdapterName(folder.path("devices"), pciIds), row.adapter) << row.name;
    }
}

// Uses a private copy of sleep so that the file can be deleted without touching the system binary.
TEST(ProcessImagePath, IsTheRunningFileMarkedWhenDeletedAndEmptyOnceEnded) {
    TempFolder folder;
    std::filesystem::copy_file("/bin/sleep", folder.path("sleeper"));
    // The kernel names the file by its path with every link resolved.
    const std::string program = std::filesystem::canonical(folder.path("sleeper"));
    const pid_t child = fork();
    if (child == 0) {
        execl(program.c_str(), "sleeper", "30", static_cast<char*>(nullptr));
        // _exit skips the test framework's exit handlers in the child if exec fails.
        _exit(127);
    }
    ASSERT_GT(child, 0);

    EXPECT_TRUE(waitUntil([&] { return ReadProcessImagePath(child) == program; }, 10000, 10));
    std::filesystem::remove(program);
    // The kernel appends " (deleted)" to the image path of a process whose file has been unlinked.
    EXPECT_EQ(ReadProcessImagePath(child), program + " (deleted)");
    kill(child, SIGKILL);
    // Ended but not yet reaped: the process is still listed, its image is not.
    siginfo_t ended{};
    // WNOWAIT waits for the exit but leaves the child unreaped, so it stays a zombie that still
    // has its pid.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(ReadProcessImagePath(child), "");
    // Reaping it only now keeps the pid from being reused before the check above.
    waitpid(child, nullptr, 0);
    // Pid 0 names no ordinary process here, so it must also give an empty path.
    EXPECT_EQ(ReadProcessImagePath(0), "");
}

TEST(RunAndCapture, CapturesOutputAndErrorTogetherWithNothingElseInherited) {
    // Left open across exec on purpose: the child must still not see it.
    const int inheritable = open("/dev/null", O_RDONLY);
    // A descriptor of 3 or more is a real extra file beside stdio, so the row that lists the
    // shell's fds, expecting only 0, 1 and 2, would catch it leaking into the child.
    ASSERT_GE(inheritable, 3);
    std::string counted;
    for (int i = 1; i <= 3000; ++i) {
        counted += std::to_string(i) + "\n";
    }
    const struct {
        std::string program;
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {"sh", {"-c", "echo out; echo err >&2; echo out again"}, "out\nerr\nout again\n"},
        {"sh", {"-c", "ls /proc/$$/fd"}, "0\n1\n2\n"},
        {"sh", {"-c", "cat; echo read all"}, "read all\n"},
        {"sh", {"-c", "echo failing; exit 3"}, "failing\n"},
        {"seq", {"1", "3000"}, counted},
    };
    for (const auto& row : cases) {
        // Starting from a non-empty string shows that the output is replaced, not appended to.
        std::string output = "left over";
        EXPECT_TRUE(RunAndCapture(row.program, row.arguments, output)) << row.arguments.back();
        EXPECT_EQ(output, row.output) << row.arguments.back();
    }
    close(inheritable);
}

TEST(RunAndCapture, FailsWithTheReasonWhenTheProgramCannotStart) {
    TempFolder folder;
    const std::string notExecutable = folder.write("plain.txt", "echo never\n");
    const struct {
        std::string program;
        int error;
    } cases[] = {
        {"vek-no-such-program-anywhere", ENOENT},
        {folder.path("missing/program"), ENOENT},
        {notExecutable, EACCES},
        {folder.path(""), EACCES},
    };
    for (const auto& row : cases) {
        std::string output;
        // Clearing errno first keeps a value left over from an earlier row from passing the check.
        errno = 0;
        EXPECT_FALSE(RunAndCapture(row.program, {}, output)) << row.program;
        EXPECT_EQ(errno, row.error) << row.program;
    }
}
