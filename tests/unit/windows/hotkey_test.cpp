/*
 * Tests the hotkey helpers: parsing a stored "modifiers,key" text into a Hotkey, naming a Hotkey
 * for display, filtering which virtual keys may be chosen, and reading the three configured
 * hotkeys from an ini file, with their defaults when nothing is stored. The text cases show the
 * modifier bits: 1 names Alt, 2 Ctrl and 4 Shift. Named modifiers always come in the order Ctrl,
 * Shift, Alt, whatever the bit order.
 */
#include "Hotkey.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

// One stored text and the Hotkey it must parse to; name only labels the generated test.
struct ParseCase {
    const char* name;
    const char16_t* stored;
    Hotkey hotkey;
};

// Lets gtest label a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const ParseCase& row, std::ostream* out) {
    *out << row.name;
}

class ParseHotkeyTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseHotkeyTest, ReadsLeadingDigitsOnEachSide) {
    EXPECT_EQ(ParseHotkey(GetParam().stored), GetParam().hotkey);
}

// Only leading digits count. "2abc,81zz" gives {2, 81}, a minus sign gives 0, text after a second
// comma is ignored, and a number past int range stops at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseHotkeyTest,
    testing::Values(ParseCase{"BossDefault", u"0,121", {0, 121}}, ParseCase{"CtrlTab", u"2,9", {2, 9}},
                    ParseCase{"NoComma", u"6", {6, 0}}, ParseCase{"Empty", u"", {0, 0}},
                    ParseCase{"Garbage", u"x,y", {0, 0}}, ParseCase{"TrailingText", u"2abc,81zz", {2, 81}},
                    ParseCase{"NoSign", u"-2,-81", {0, 0}},
                    ParseCase{"SecondCommaIgnored", u"1,65,66", {1, 65}},
                    ParseCase{"HugeNumberSaturates", u"99999999999999,5", {2147483647, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    Hotkey hotkey;
    const char16_t* text;
};

void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

class HotkeyTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(HotkeyTextTest, NamesModifiersThenKey) {
    EXPECT_EQ(HotkeyText(GetParam().hotkey), QStringView(GetParam().text));
}

// Parts are joined by two blanks, a plus and two blanks. Key 0 gives a fixed placeholder text
// alone, and a key without a name (200) leaves nothing after the last separator.
INSTANTIATE_TEST_SUITE_P(
    Hotkeys, HotkeyTextTest,
    testing::Values(TextCase{"F10", {0, 121}, u"F10"}, TextCase{"CtrlTab", {2, 9}, u"Ctrl  +  Tab"},
                    TextCase{"AllModifiersInOrder", {7, 81}, u"Ctrl  +  Shift  +  Alt  +  Q"},
                    TextCase{"NoKey", {2, 0}, u"无"}, TextCase{"Digit", {1, 55}, u"Alt  +  7"},
                    TextCase{"Numpad", {0, 101}, u"Num 5"}, TextCase{"Grave", {0, 192}, u"`"},
                    TextCase{"Backslash", {4, 220}, u"Shift  +  \\"},
                    TextCase{"Unnamed", {2, 200}, u"Ctrl  +  "}),
    [](const auto& info) { return std::string(info.param.name); });

// Passing true as the second argument lets Tab (9) through, but 123 is still refused.
TEST(MayUseKey, RefusesTheKeysThatEditTheFieldAndTabOutsideTheSwitchKey) {
    for (int key : {20, 33, 40, 45, 48, 90, 96, 107, 109, 122, 144, 186, 192, 219, 222}) {
        EXPECT_TRUE(MayUseKey(key, false)) << key;
    }
    for (int key : {8, 9, 46, 91, 92, 108, 123, 145, 193, 218, 223, 0}) {
        EXPECT_FALSE(MayUseKey(key, false)) << key;
    }
    EXPECT_TRUE(MayUseKey(9, true));
    EXPECT_FALSE(MayUseKey(123, true));
}

// With no file, every hotkey takes its default. The boss key is then read from ShortKey in the vek
// section, where 3 gives Ctrl and Alt.
TEST(ReadHotkey, DefaultsAndStoredValues) {
    TempHome home;
    const QString file = home.filePath("Statistic.ini");
    EXPECT_EQ(ReadHotkey(file, settings::program::kBossKey), (Hotkey{0, 121}));
    EXPECT_EQ(ReadHotkey(file, settings::program::kWindowSwitchKey), (Hotkey{2, 9}));
    EXPECT_EQ(ReadHotkey(file, settings::program::kSoundKey), (Hotkey{2, 81}));
    home.writeFile("Statistic.ini", "[vek]\r\nShortKey=3,65\r\n");
    EXPECT_EQ(HotkeyText(ReadHotkey(file, settings::program::kBossKey)), "Ctrl  +  Alt  +  A");
}

}  // namespace
