/*
 * Tests the crash report's system summary: how SystemSummaryFacts become text lines, how those
 * lines become code page 936 bytes with CRLF endings, how process-lister rows become quoted
 * comma-separated rows with an image path, and how the summary file is written. Most tests start
 * from quietMachine(), change one fact and compare chosen lines, with image paths served by a
 * map-based lookup instead of the running system. The last tests run the real readers and the real
 * writer against this process.
 */
#include "SystemSummary.h"

#include "platform/codepage.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The fields are, in order, the kernel build, the product name, the 64-bit flag and the system
// root, which become the BuildLabEx, ProductName (with x64 or x32) and SystemRoot lines.
const OsDescription kDebian{"6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)",
                            "Debian GNU/Linux 12 (bookworm)", true, "/"};

// The header as tasklist's Chinese columns are stored in code page 936.
const std::string kHeaderBytes =
    "\"\xd3\xb3\xcf\xf1\xc3\xfb\xb3\xc6\",\"PID\",\"\xbb\xe1\xbb\xb0\xc3\xfb\",\"\xbb\xe1\xbb\xb0#\","
    "\"\xc4\xda\xb4\xe6\xca\xb9\xd3\xc3\",\"\xd7\xb4\xcc\xac\",\"\xd3\xc3\xbb\xa7\xc3\xfb\","
    "\"CPU\xca\xb1\xbc\xe4\",\"\xb4\xb0\xbf\xda\xb1\xea\xcc\xe2\",\"\xd4\xcb\xd0\xd0\xc2\xb7\xbe\xb6\"";

// Captures the map by value so the lookup outlives its argument. A pid it lacks gives an empty
// string, which is also what the real reader gives for a process with no readable image.
ImagePathLookup pathsOf(std::map<pid_t, std::string> paths) {
    return [paths](pid_t pid) {
        const auto found = paths.find(pid);
        return found != paths.end() ? found->second : std::string();
    };
}

SystemSummaryFacts quietMachine() {
    SystemSummaryFacts facts;
    facts.os = kDebian;
    // Usage is (16896-5632)/16896 = 11264/16896 = 66.7%, printed as 66. Total and free are printed
    // in whole GB rounded down, 16 and 5.
    facts.memory = {16896ull << 20, 5632ull << 20};  // 16.5 GiB, 5.5 of them available
    // From before to after, idle grows by 50, kernel by 100 and user by 100. Busy time is
    // 100+100-50 = 150 of 200, which gives the CPU Usage[75] in the expected layout.
    facts.cpuBefore = {100, 300, 200};
    facts.cpuAfter = {150, 400, 300};
    facts.processorCount = 8;
    facts.displayAdapter = "Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]";
    // The fields are whether the lister ran, its errno and its raw output, as the failing case
    // {false, ENOENT, ""} shows.
    facts.processes = {true, 0, "  812   812 12345 S vek     00:01:02 pts/0    vek launcher\n"};
    return facts;
}

// The lines from the first after the summary's opening up to the next empty one.
std::vector<std::string> descriptionLines(const std::vector<std::string>& lines) {
    std::vector<std::string> description;
    // Starts at the third line because the summary opens with a heading and a blank line.
    for (std::size_t i = 2; i < lines.size() && !lines[i].empty(); ++i) {
        description.push_back(lines[i]);
    }
    return description;
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// Reads raw bytes without translation so that CRLF and code page bytes compare exactly.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace

TEST(SystemSummary, IsCodePage936WithCrLfInTheSupportTeamsLayout) {
    // The layout is: heading, blank, description lines, blank, memory, CPU, display, blank,
    // process heading, blank, column header, blank, then one row per process. Every line ends in
    // CRLF, including the last. The ps columns map to image name, PID, session name (the tty),
    // session number (the second ps column), memory, state, user, CPU time, window title and path.
    const std::string expected =
        "System Summary: \r\n"
        "\r\n"
        "BuildLabEx: 6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)\r\n"
        "ProductName: Debian GNU/Linux 12 (bookworm) x64\r\n"
        "SystemRoot: /\r\n"
        "\r\n"
        "Memory: Usage[66] Total[16GB] Free[5GB]\r\n"
        "CPU: Usage[75] Count[8]\r\n"
        "Display Devices: Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]\r\n"
        "\r\n"
        "Running Process: \r\n"
        "\r\n" +
        kHeaderBytes +
        "\r\n"
        "\r\n"
        "\"vek launcher\",\"812\",\"pts/0\",\"812\",\"12,345 K\",\"Running\",\"vek\",\"0:01:02\",\"N/A\","
        "\"/opt/vek/vek\"\r\n";
    EXPECT_EQ(EncodeSystemSummary(SystemSummaryLines(quietMachine(), pathsOf({{812, "/opt/vek/vek"}}))),
              expected);
}

TEST(SystemSummary, EncodesEachCharacterTheCodePageLacksAsOneQuestionMark) {
    const struct {
        std::string line;
        std::string bytes;
    } cases[] = {
        {"plain ASCII", "plain ASCII\r\n"},
        {"深度 20", "\xc9\xee\xb6\xc8 20\r\n"},
        {"Vektra 🎮 GPU", "Vektra ? GPU\r\n"},
        {"Straße Ñ café", "Stra?e ? caf\xa8\xa6\r\n"},
        {"bad \xff byte, cut \xe6\x98", "bad ? byte, cut ??\r\n"},
        {"", "\r\n"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(EncodeSystemSummary({row.line}), row.bytes) << row.line;
    }
}

TEST(SystemSummary, UnreadableSystemDescriptionIsSaidInItsPlace) {
    SystemSummaryFacts facts = quietMachine();
    facts.os.reset();
    const std::vector<std::string> lines = SystemSummaryLines(facts, pathsOf({}));
    // The single failure line replaces all three description lines, so memory moves up to the
    // fifth line.
    const std::vector<std::string> opening(lines.begin(), lines.begin() + 5);
    EXPECT_EQ(opening, (std::vector<std::string>{"System Summary: ", "", "Fail To Read HKEY !", "",
                                                 "Memory: Usage[66] Total[16GB] Free[5GB]"}));
}

// The limit counts characters, not bytes: 129 CJK characters are 387 UTF-8 bytes yet still give a
// line, while 130 of either kind give none. The " x64" or " x32" suffix is added after the check,
// and a root of "/" plus 129 characters is 130 long and is dropped.
TEST(SystemSummary, DescriptionValuesOver129CharactersOrEmptyGiveNoLine) {
    const std::string ascii129 = repeated("a", 129);
    const std::string wide129 = repeated("中", 129);
    const struct {
        const char* name;
        OsDescription os;
        std::vector<std::string> lines;
    } cases[] = {
        {"at the limit",
         {ascii129, wide129, true, "/"},
         {"BuildLabEx: " + ascii129, "ProductName: " + wide129 + " x64", "SystemRoot: /"}},
        {"build over", {ascii129 + "a", "Linux", false, "/"}, {"ProductName: Linux x32", "SystemRoot: /"}},
        {"build empty", {"", "Linux", true, "/"}, {"ProductName: Linux x64", "SystemRoot: /"}},
        {"product over", {"6.1", wide129 + "中", true, "/"}, {"BuildLabEx: 6.1", "SystemRoot: /"}},
        {"root over", {"6.1", "Linux", true, "/" + ascii129}, {"BuildLabEx: 6.1", "ProductName: Linux x64"}},
    };
    for (const auto& row : cases) {
        SystemSummaryFacts facts = quietMachine();
        facts.os = row.os;
        EXPECT_EQ(descriptionLines(SystemSummaryLines(facts, pathsOf({}))), row.lines) << row.name;
    }
}

// Load is the busy share (Δkernel + Δuser − Δidle) / (Δkernel + Δuser), rounded down: {2, 3, 0}
// gives 2 of 3 busy, which is 33. No elapsed time gives 0, not a division by zero. When idle steps
// back while kernel grows by 40 and user by 50, the result is 100. When every counter falls or
// stays the same, it is 0.
TEST(SystemSummary, CpuLoadIsBusyShareOfKernelPlusUserWhereKernelHoldsIdle) {
    const struct {
        CpuTimes before;
        CpuTimes after;
        int load;
    } cases[] = {
        {{100, 300, 200}, {100, 300, 200}, 0},  // no time passed
        {{0, 0, 0}, {100, 100, 0}, 0},          // idle throughout
        {{0, 0, 0}, {0, 0, 100}, 100},          // user throughout
        {{0, 0, 0}, {0, 100, 0}, 100},          // kernel work throughout
        {{0, 0, 0}, {50, 80, 20}, 50},          // half idle
        {{0, 0, 0}, {2, 3, 0}, 33},             // whole percent, rounded down
        {{110, 210, 0}, {100, 250, 50}, 100},   // idle stepped back
        {{500, 900, 700}, {400, 800, 700}, 0},  // counters stepped back
    };
    for (const auto& row : cases) {
        EXPECT_EQ(CpuLoadPercent(row.before, row.after), row.load)
            << row.after.idle << " " << row.after.kernel << " " << row.after.user;
    }
}

TEST(SystemSummary, MemoryAndDisplayLines) {
    const struct {
        MemoryStatus memory;
        std::string adapter;
        std::string memoryLine;
        std::string displayLine;
    } cases[] = {
        {{16896ull << 20, 5632ull << 20}, "", "Memory: Usage[66] Total[16GB] Free[5GB]", "Display Devices: "},
        {{0, 0}, "PCI 8086:3e92", "Memory: Usage[0] Total[0GB] Free[0GB]", "Display Devices: PCI 8086:3e92"},
        {{8ull << 30, 8ull << 30},
         repeated("x", 70),
         "Memory: Usage[0] Total[8GB] Free[8GB]",
         "Display Devices: " + repeated("x", 63)},
        {{8ull << 30, 0},
         repeated("显", 70),
         "Memory: Usage[100] Total[8GB] Free[0GB]",
         "Display Devices: " + repeated("显", 63)},
    };
    for (const auto& row : cases) {
        SystemSummaryFacts facts = quietMachine();
        facts.memory = row.memory;
        facts.displayAdapter = row.adapter;
        const std::vector<std::string> lines = SystemSummaryLines(facts, pathsOf({}));
        // With the three description lines present, memory is always the seventh line and the
        // display line the ninth.
        EXPECT_EQ(lines[6], row.memoryLine);
        EXPECT_EQ(lines[8], row.displayLine);
    }
}

TEST(RunningProcesses, PsRowsBecomeTasklistRowsWithTheirImagePath) {
    const ImagePathLookup paths = pathsOf({{100, "/usr/bin/bash"},
                                           {101, "/usr/lib/firefox/firefox"},
                                           {102, "/opt/say \"hi\"/say"},
                                           {103, "/usr/bin/loader"},
                                           {104, "/usr/bin/sleep"},
                                           {105, "/usr/bin/zombie"},
                                           {106, "/usr/bin/sep"},
                                           {107, "/usr/bin/x"}});
    const struct {
        std::string psRow;
        std::string line;  // empty: no line
    } cases[] = {
        {"  100   100  1234 S alice    00:00:05 pts/1    bash",
         R"("bash","100","pts/1","100","1,234 K","Running","alice","0:00:05","N/A","/usr/bin/bash")"},
        {"  101     1     0 R bob      1-02:03:04 ?        Web Content",
         R"("Web Content","101","N/A","1","0 K","Running","bob","26:03:04","N/A","/usr/lib/firefox/firefox")"},
        {"  102   102   999 I carol    00:00:00 ?        say \"hi\"",
         R"("say ""hi""","102","N/A","102","999 K","Running","carol","0:00:00","N/A","/opt/say ""hi""/say")"},
        {"  103   103 1234567 D root     12:00:00 tty1     loader",
         R"("loader","103","tty1","103","1,234,567 K","Not Responding","root","12:00:00","N/A","/usr/bin/loader")"},
        {"  104   104   100 T dave     00:00:01 ?        sleep",
         R"("sleep","104","N/A","104","100 K","Suspended","dave","0:00:01","N/A","/usr/bin/sleep")"},
        {"  105   105     0 Z dave     00:00:00 ?        zombie",
         R"("zombie","105","N/A","105","0 K","Unknown","dave","0:00:00","N/A","/usr/bin/zombie")"},
        // A command holding the column separator hides the pid; the row is dropped, not misread.
        {"  106   106   100 S erin     00:00:00 ?        a\",\"106", ""},
        {"  107   107   100 S erin     00:00:00 ?        ", ""},
        {"  108   108   100 S erin     00:00:00 ?        no path known", ""},
        {"error: unsupported option (BSD syntax)", ""},
        {"", ""},
    };
    for (const auto& row : cases) {
        // The newline is added because the lister's output ends each row with one.
        const std::vector<std::string> lines = RunningProcessLines({true, 0, row.psRow + "\n"}, paths);
        EXPECT_EQ(lines, row.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.line})
            << row.psRow;
    }
}

TEST(RunningProcesses, ProcessesWithoutAReadableImageAreLeftOut) {
    const pid_t ended = fork();
    if (ended == 0) {
        _exit(0);
    }
    ASSERT_GT(ended, 0);
    siginfo_t info{};
    // WNOWAIT leaves the exited child as a zombie, which is still listed but whose image the real
    // reader cannot read.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT), 0);

    const std::string self = std::to_string(getpid());
    const std::string zombie = std::to_string(ended);
    const std::string output = "  " + self + "  1 2048 R me 00:00:01 pts/0    crash_unit_test\n" + "  " +
                               zombie + "  1    0 Z me 00:00:00 pts/0    crash_unit_test\n";
    // Uses the real ReadProcessImagePath, so only this process keeps its row, with the path taken
    // from /proc/self/exe.
    const std::vector<std::string> lines = RunningProcessLines({true, 0, output}, ReadProcessImagePath);
    waitpid(ended, nullptr, 0);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "\"crash_unit_test\",\"" + self +
                            "\",\"pts/0\",\"1\",\"2,048 K\",\"Running\",\"me\"," + "\"0:00:01\",\"N/A\",\"" +
                            std::filesystem::read_symlink("/proc/self/exe").string() + "\"");
}

TEST(RunningProcesses, ListerThatCannotRunGivesItsReason) {
    // A lister that did not start gives exactly one line that carries the errno's system message
    // in place of any rows.
    EXPECT_EQ(RunningProcessLines({false, ENOENT, ""}, pathsOf({})),
              std::vector<std::string>{"Parse Tasklist Fail ! The reason is No such file or directory"});
}

TEST(SummaryFile, IsCreatedPrivateTruncatedAndNeverThroughALink) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("summary.txt").toStdString();
    // The first text is longer, so the later check shows that a second write truncates the file
    // rather than overwriting it in place.
    ASSERT_TRUE(WriteSummaryFile(path, "a much longer first text\r\n"));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_TRUE(WriteSummaryFile(path, "short\r\n"));
    EXPECT_EQ(readFile(path), "short\r\n");

    const std::string link = folder.filePath("link.txt").toStdString();
    std::filesystem::create_symlink(path, link);
    // A symbolic link at the path is refused, and the file it points to keeps its earlier content.
    EXPECT_FALSE(WriteSummaryFile(link, "through the link\r\n"));
    EXPECT_EQ(readFile(path), "short\r\n");
}

TEST(SummaryFile, ThisMachinesSummaryListsThisProcessWithItsPath) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("summary.txt").toStdString();
    ASSERT_TRUE(WriteSystemSummary(path));

    // Decodes the bytes back from code page 936 and splits on CRLF, so a file ending in CRLF
    // leaves an empty final element.
    const QStringList lines = codepage::toUnicode(readFile(path), 936).split(QStringLiteral("\r\n"));
    // The fixed part before the first process row is 14 lines when the description has all three
    // lines.
    ASSERT_GT(lines.size(), 14);
    EXPECT_EQ(lines[0], "System Summary: ");
    EXPECT_TRUE(
        lines.contains(QStringLiteral("\"映像名称\",\"PID\",\"会话名\",\"会话#\",\"内存使用\",\"状态\","
                                      "\"用户名\",\"CPU时间\",\"窗口标题\",\"运行路径\"")));
    const QRegularExpression cpuLine(
        QStringLiteral("^CPU: Usage\\[\\d+\\] Count\\[%1\\]$").arg(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_EQ(lines.filter(cpuLine).size(), 1);
    const QString ownRow = QStringLiteral("\",\"%1\",\"").arg(getpid());
    const QString ownEnd =
        QStringLiteral("\",\"%1\"")
            .arg(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()));
    // This process's row is found by its pid field and by its path as the last field.
    EXPECT_EQ(lines.filter(ownRow).filter(ownEnd).size(), 1) << readFile(path);
    EXPECT_EQ(lines.last(), "");
}
