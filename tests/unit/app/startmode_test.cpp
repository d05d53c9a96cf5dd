/*
 * Table-driven checks of ParseStartMode, which maps a command line to a start role and stores the
 * owner window handle for the two page roles in the global g_hOwnerWnd. Each row names the
 * arguments after the program name, the expected mode and the expected handle; the row name
 * becomes the test name.
 */
#include "StartMode.h"

#include <gtest/gtest.h>

namespace {

struct StartModeCase {
    const char* name;
    // The program path is prepended by the test, so rows hold only what follows it.
    QStringList arguments;  // after the program name
    StartMode mode;
    WindowHandle owner;
};

void PrintTo(const StartModeCase& row, std::ostream* out) {
    *out << row.name;
}

class ParseStartModeTest : public testing::TestWithParam<StartModeCase> {};

TEST_P(ParseStartModeTest, DecidesRoleAndOwner) {
    const StartModeCase& row = GetParam();
    // A sentinel value, so each row proves the parse overwrites the global, writing 0 where no
    // handle applies.
    g_hOwnerWnd = 0xDEAD;
    const QStringList arguments = QStringList{"/opt/vek/vek"} + row.arguments;
    // Parsing twice shows the answer depends only on the arguments and not on state left by the
    // first call.
    EXPECT_EQ(ParseStartMode(arguments), row.mode);
    EXPECT_EQ(g_hOwnerWnd, row.owner);
    // Asking again gives the same answer.
    EXPECT_EQ(ParseStartMode(arguments), row.mode);
    EXPECT_EQ(g_hOwnerWnd, row.owner);
}

// Switches match in any letter case, but only as whole arguments: /vekDx is SM_OTHER. The handle
// is the leading digits after the slash of the next argument, so /12ab gives 12 and /-2 keeps its
// low 32 bits, 0xFFFFFFFE. An argument over 15 characters with its slash, or a value beyond 32
// bits, gives 0. The protocol name matches anywhere in lower case only.
const StartModeCase kCases[] = {
    {"NoArgument", {}, SM_NORMAL, 0},
    {"Portal", {"/webvantorD"}, SM_PORTAL, 0},
    {"PortalOtherCase", {"/WEBVANTORd"}, SM_PORTAL, 0},
    {"Shortcut", {"/vekD"}, SM_SHORTCUT, 0},
    {"Uninstall", {"/uninst"}, SM_UNINSTALL, 0},
    {"UpdateSwitch", {"/Update"}, SM_INSTALLED, 0},
    {"InstalledCapitals", {"/INSTALLED"}, SM_INSTALLED, 0},
    {"NewGame", {"/newgm", "/1234", "/2"}, SM_NEW_GAME, 1234},
    {"NewGameCapitals", {"/NEWGM", "/77", "/1"}, SM_NEW_GAME, 77},
    {"GameHall", {"/gmhall", "/4194311"}, SM_GAME_HALL, 4194311},
    {"NegativeHandleKeepsLow32Bits", {"/newgm", "/-2", "/1"}, SM_NEW_GAME, 0xFFFFFFFEu},
    {"HandleWithTrailingText", {"/newgm", "/12ab", "/1"}, SM_NEW_GAME, 12},
    {"HandleMissing", {"/newgm"}, SM_NEW_GAME, 0},
    {"HandleNotNumeric", {"/gmhall", "/abc"}, SM_GAME_HALL, 0},
    {"HandleEmpty", {"/gmhall", ""}, SM_GAME_HALL, 0},
    {"HandleFifteenChars", {"/newgm", "/00000000004321", "/1"}, SM_NEW_GAME, 4321},
    {"HandleOverLong", {"/newgm", "/000000000004321", "/1"}, SM_NEW_GAME, 0},
    {"HandleBeyond32Bits", {"/newgm", "/99999999999", "/1"}, SM_NEW_GAME, 0},
    {"HugeHandleArgument", {"/newgm", "/" + QString(100000, '9'), "/1"}, SM_NEW_GAME, 0},
    {"TabCountGarbageIgnored", {"/newgm", "/5", QString(5000, 'x')}, SM_NEW_GAME, 5},
    {"HandleIgnoredForOtherRoles", {"/vekD", "/1234"}, SM_SHORTCUT, 0},
    {"GpuProcess", {"--type=gpu-process"}, SM_BROWSER_CHILD, 0},
    {"Renderer", {"--type=renderer"}, SM_BROWSER_CHILD, 0},
    {"Utility", {"--TYPE=Utility"}, SM_BROWSER_CHILD, 0},
    {"OtherRuntimeType", {"--type=zygote"}, SM_OTHER, 0},
    {"ProtocolAddress", {"vekvantor://start/?a=1"}, SM_NORMAL, 0},
    {"ProtocolInsideText", {"xx-vekvantor-yy"}, SM_NORMAL, 0},
    {"ProtocolInCapitals", {"VEKVANTOR://start"}, SM_OTHER, 0},
    {"FilePath", {"/home/player/game.txt"}, SM_OTHER, 0},
    {"SwitchWithSuffix", {"/vekDx"}, SM_OTHER, 0},
    {"EmptyArgument", {""}, SM_OTHER, 0},
};

// The printable row name becomes the test's own name.
INSTANTIATE_TEST_SUITE_P(Arguments, ParseStartModeTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
