/*
 * Checks FindLoadedModules against the running test process itself. It parses this process's own
 * maps, reads its memory through a ProcessMemory for its own pid, and gives the executable's path.
 * The executable must be listed first. For code in several images, the module's start must equal
 * the loader's base for that address and its build ID must match readelf's reading of the file.
 */
#include "platform/crash/LoadedModules.h"
#include "platform/crash/ProcessMemory_linux.h"

#include "platform/crash/FileContents_linux.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <string>

namespace {

// A file that cannot be read gives an empty string.
std::string ReadText(const std::string& path) {
    return ReadFileContents(path).value_or(std::string());
}

// Two lowercase hex digits per byte, the form readelf prints build IDs in.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

// The build ID binutils finds in the file's notes.
std::string BuildIdOnDisk(const std::string& path) {
    // If readelf is missing or prints no build ID, this returns an empty string, and the
    // comparison below then fails.
    QProcess readelf;
    readelf.start("readelf", {"-n", QString::fromStdString(path)});
    readelf.waitForFinished();
    const std::string text = readelf.readAllStandardOutput().toStdString();
    const std::string label = "Build ID: ";
    const std::size_t at = text.find(label);
    return at == std::string::npos ? std::string()
                                   : text.substr(at + label.size(), text.find('\n', at) - at - label.size());
}

// readlink does not add a terminator, so the returned length bounds the string; a failure gives an
// empty path.
std::string ThisExecutable() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

class LoadedModulesTest : public testing::Test {
protected:
    // Members initialise in declaration order, so memory must stay declared before modules, which
    // reads through it.
    ProcessMemory memory{getpid()};
    std::vector<LoadedModule> modules =
        FindLoadedModules(ParseProcessMaps(ReadText("/proc/self/maps")), memory.reader(), ThisExecutable());
};

TEST_F(LoadedModulesTest, ExecutableComesFirst) {
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules.front().path, ThisExecutable());
}

struct CodeInModule {
    const char* name;
    const void* address;
};

// The loader's own view of where each image starts is the oracle for the extent, and binutils'
// reading of the file for the build ID.
TEST_F(LoadedModulesTest, EachImageSpansItsCodeAndCarriesTheBuildIdOfItsFile) {
    // One function from each of four images: the test binary, libc, libstdc++ and libgcc_s.
    const CodeInModule cases[] = {
        {"test executable", reinterpret_cast<const void*>(&FindLoadedModules)},
        {"libc", reinterpret_cast<const void*>(&write)},
        {"libstdc++", reinterpret_cast<const void*>(&std::terminate)},
        {"libgcc_s", reinterpret_cast<const void*>(&_Unwind_Backtrace)},
    };
    for (const CodeInModule& c : cases) {
        SCOPED_TRACE(c.name);
        Dl_info info{};
        ASSERT_NE(dladdr(c.address, &info), 0);
        const auto address = reinterpret_cast<std::uint64_t>(c.address);
        const auto module = std::find_if(modules.begin(), modules.end(), [&](const LoadedModule& m) {
            return m.begin <= address && address < m.end;
        });
        ASSERT_NE(module, modules.end());
        // dli_fbase is where the loader mapped the image holding the address, which is the oracle
        // for the module's start.
        EXPECT_EQ(module->begin, reinterpret_cast<std::uint64_t>(info.dli_fbase));
        EXPECT_FALSE(module->buildId.empty());
        EXPECT_EQ(Hex(module->buildId), BuildIdOnDisk(module->path));
    }
}

}  // namespace
