/*
 * Pins the translations in platform/keys.h to fixed Windows values. X11 keysyms and Qt keys with
 * their modifiers become virtual-key codes, and Qt modifiers become a three-bit set. X keycodes
 * become set-one scan codes with an extended flag, and KeyMessageLParam packs those codes with
 * release and repeat state into a key message lParam. Each table row pairs one input with the
 * number it must give, where 0 means the input has no mapping. The last test checks that no inputs
 * to KeyMessageLParam can ever produce LAUNCHER_MARKER.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

namespace {

// Expectations are the Windows numbers themselves, so a wrong constant fails too.
struct Mapping {
    const char* name;
    quint32 from;
    // Expected virtual-key code; 0 where the input has none.
    int virtualKey;
};

class KeysymToVirtualKey : public testing::TestWithParam<Mapping> {};

TEST_P(KeysymToVirtualKey, GivesTheWindowsCode) {
    EXPECT_EQ(VirtualKeyFromKeysym(GetParam().from), GetParam().virtualKey);
}

// Function keys are contiguous: F1 at 0xffbe gives 112 and each step adds one, so F24 at 0xffd5
// gives 135, while 0xffd6 just past it gives 0. Letters of either case give the capital's code, so
// 'a' and 'A' both give 65. Shifted symbols give the key they share, so '!' gives 49, the code of
// 1.
INSTANTIATE_TEST_SUITE_P(
    X11, KeysymToVirtualKey,
    testing::Values(
        Mapping{"F1", 0xffbe, 112}, Mapping{"F10", 0xffc7, 121}, Mapping{"F12", 0xffc9, 123},
        Mapping{"F24", 0xffd5, 135}, Mapping{"BeyondF24", 0xffd6, 0}, Mapping{"LowerA", 'a', 65},
        Mapping{"LowerZ", 'z', 90}, Mapping{"UpperQ", 'Q', 81}, Mapping{"Digit0", '0', 48},
        Mapping{"Digit9", '9', 57}, Mapping{"ExclamIsTheOneKey", '!', 49},
        Mapping{"ParenRightIsTheZeroKey", ')', 48}, Mapping{"Space", ' ', 32}, Mapping{"Semicolon", ';', 186},
        Mapping{"Plus", '+', 187}, Mapping{"Less", '<', 188}, Mapping{"Underscore", '_', 189},
        Mapping{"Period", '.', 190}, Mapping{"Question", '?', 191}, Mapping{"Grave", '`', 192},
        Mapping{"BraceLeft", '{', 219}, Mapping{"Backslash", '\\', 220}, Mapping{"BracketRight", ']', 221},
        Mapping{"Apostrophe", '\'', 222}, Mapping{"BackSpace", 0xff08, 8}, Mapping{"Tab", 0xff09, 9},
        Mapping{"ISO_Left_Tab", 0xfe20, 9}, Mapping{"Return", 0xff0d, 13}, Mapping{"Pause", 0xff13, 19},
        Mapping{"Caps_Lock", 0xffe5, 20}, Mapping{"Escape", 0xff1b, 27}, Mapping{"Prior", 0xff55, 33},
        Mapping{"Next", 0xff56, 34}, Mapping{"End", 0xff57, 35}, Mapping{"Home", 0xff50, 36},
        Mapping{"Left", 0xff51, 37}, Mapping{"Up", 0xff52, 38}, Mapping{"Right", 0xff53, 39},
        Mapping{"Down", 0xff54, 40}, Mapping{"Print", 0xff61, 44}, Mapping{"Insert", 0xff63, 45},
        Mapping{"Delete", 0xffff, 46}, Mapping{"Super_L", 0xffeb, 91}, Mapping{"Super_R", 0xffec, 92},
        Mapping{"Menu", 0xff67, 93}, Mapping{"KP_0", 0xffb0, 96}, Mapping{"KP_5", 0xffb5, 101},
        Mapping{"KP_9", 0xffb9, 105}, Mapping{"KP_Multiply", 0xffaa, 106}, Mapping{"KP_Add", 0xffab, 107},
        Mapping{"KP_Subtract", 0xffad, 109}, Mapping{"KP_Decimal", 0xffae, 110},
        Mapping{"KP_Divide", 0xffaf, 111}, Mapping{"KP_Enter", 0xff8d, 13}, Mapping{"KP_Home", 0xff95, 36},
        Mapping{"KP_Prior", 0xff9a, 33}, Mapping{"KP_Begin", 0xff9d, 12}, Mapping{"KP_Insert", 0xff9e, 45},
        Mapping{"KP_Delete", 0xff9f, 46}, Mapping{"Num_Lock", 0xff7f, 144},
        Mapping{"Scroll_Lock", 0xff14, 145}, Mapping{"Shift_L", 0xffe1, 16}, Mapping{"Shift_R", 0xffe2, 16},
        Mapping{"Control_L", 0xffe3, 17}, Mapping{"Control_R", 0xffe4, 17}, Mapping{"Alt_L", 0xffe9, 18},
        Mapping{"Alt_R", 0xffea, 18}, Mapping{"Meta_L", 0xffe7, 18}, Mapping{"AltGr", 0xfe03, 18},
        Mapping{"Eacute", 0xe9, 0}, Mapping{"Delete7F", 0x7f, 0}, Mapping{"AudioMute", 0x1008ff12, 0},
        Mapping{"NoSymbol", 0, 0}),
    [](const auto& info) { return info.param.name; });

struct QtMapping {
    const char* name;
    int qtKey;
    // With KeypadModifier, keys that also exist on the main keyboard must give their numeric
    // keypad code instead.
    Qt::KeyboardModifiers modifiers;
    int virtualKey;
};

class QtKeyToVirtualKey : public testing::TestWithParam<QtMapping> {};

TEST_P(QtKeyToVirtualKey, GivesTheWindowsCode) {
    EXPECT_EQ(VirtualKeyFromQtKey(GetParam().qtKey, GetParam().modifiers), GetParam().virtualKey);
}

// Key_5 gives 53 alone but 101 with KeypadModifier, 96 plus the digit. Key_Asterisk gives 56 alone
// but 106 from the keypad. Other modifiers leave the code alone, so Ctrl+D is still 68. Key_Meta
// gives 18, as Key_Alt does. Key_F25, Key_Eacute, Key_unknown and -1 give 0.
INSTANTIATE_TEST_SUITE_P(
    Qt, QtKeyToVirtualKey,
    testing::Values(
        QtMapping{"F5", Qt::Key_F5, {}, 116}, QtMapping{"F10", Qt::Key_F10, {}, 121},
        QtMapping{"F24", Qt::Key_F24, {}, 135}, QtMapping{"F25", Qt::Key_F25, {}, 0},
        QtMapping{"A", Qt::Key_A, {}, 65}, QtMapping{"CtrlD", Qt::Key_D, Qt::ControlModifier, 68},
        QtMapping{"Digit5", Qt::Key_5, {}, 53}, QtMapping{"Keypad5", Qt::Key_5, Qt::KeypadModifier, 101},
        QtMapping{"Keypad0", Qt::Key_0, Qt::KeypadModifier, 96},
        QtMapping{"Asterisk", Qt::Key_Asterisk, {}, 56},
        QtMapping{"KeypadAsterisk", Qt::Key_Asterisk, Qt::KeypadModifier, 106},
        QtMapping{"KeypadPlus", Qt::Key_Plus, Qt::KeypadModifier, 107},
        QtMapping{"KeypadMinus", Qt::Key_Minus, Qt::KeypadModifier, 109},
        QtMapping{"KeypadPeriod", Qt::Key_Period, Qt::KeypadModifier, 110},
        QtMapping{"KeypadSlash", Qt::Key_Slash, Qt::KeypadModifier, 111},
        QtMapping{"KeypadHome", Qt::Key_Home, Qt::KeypadModifier, 36},
        QtMapping{"Enter", Qt::Key_Enter, Qt::KeypadModifier, 13},
        QtMapping{"Return", Qt::Key_Return, {}, 13}, QtMapping{"Tab", Qt::Key_Tab, {}, 9},
        QtMapping{"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, 9},
        QtMapping{"Backspace", Qt::Key_Backspace, {}, 8}, QtMapping{"Escape", Qt::Key_Escape, {}, 27},
        QtMapping{"PageUp", Qt::Key_PageUp, {}, 33}, QtMapping{"PageDown", Qt::Key_PageDown, {}, 34},
        QtMapping{"Left", Qt::Key_Left, {}, 37}, QtMapping{"Down", Qt::Key_Down, {}, 40},
        QtMapping{"Delete", Qt::Key_Delete, {}, 46}, QtMapping{"Shift", Qt::Key_Shift, {}, 16},
        QtMapping{"Control", Qt::Key_Control, {}, 17}, QtMapping{"Alt", Qt::Key_Alt, {}, 18},
        QtMapping{"MetaIsShiftedAlt", Qt::Key_Meta, {}, 18}, QtMapping{"SuperL", Qt::Key_Super_L, {}, 91},
        QtMapping{"CapsLock", Qt::Key_CapsLock, {}, 20}, QtMapping{"NumLock", Qt::Key_NumLock, {}, 144},
        QtMapping{"Exclam", Qt::Key_Exclam, Qt::ShiftModifier, 49},
        QtMapping{"Semicolon", Qt::Key_Semicolon, {}, 186},
        QtMapping{"BracketLeft", Qt::Key_BracketLeft, {}, 219}, QtMapping{"Eacute", Qt::Key_Eacute, {}, 0},
        QtMapping{"Unknown", Qt::Key_unknown, {}, 0}, QtMapping{"Negative", -1, {}, 0}),
    [](const auto& info) { return info.param.name; });

// Ctrl together with Alt gives 2 + 1 = 3. The last row shows that Meta, Keypad and GroupSwitch add
// nothing, even all at once.
TEST(ModifierSet, IsAltOneCtrlTwoShiftFourAndIgnoresTheRest) {
    const struct {
        Qt::KeyboardModifiers qt;
        int set;
    } cases[] = {
        {Qt::NoModifier, 0},
        {Qt::AltModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::ShiftModifier, 4},
        {Qt::ControlModifier | Qt::ShiftModifier, 6},
        {Qt::ControlModifier | Qt::AltModifier, 3},
        {Qt::MetaModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModifierSetFromQt(c.qt), c.set) << c.qt.toInt();
    }
    // The three constants must be distinct single bits for their union to be 7.
    EXPECT_EQ(ModifierAlt | ModifierCtrl | ModifierShift, 7);
}

// For most keys the code is the keycode less 8: Escape 9 gives 0x01, Q 24 gives 0x10 and F12 96
// gives 0x58. Home 110 and keypad 7 79 share 0x47 and differ only in the extended flag. NumLock 77
// and Pause 127 both give 0x45, NumLock extended and Pause not. Keycode 7, below the range, and
// 256, above it, give 0 with no flag.
TEST(ScanCode, IsTheKernelCodeOrTheExtendedSetOneCode) {
    const struct {
        quint32 keycode;
        quint32 code;
        bool extended;
    } cases[] = {
        {9, 0x01, false},    // Escape
        {24, 0x10, false},   // Q
        {76, 0x44, false},   // F10
        {96, 0x58, false},   // F12
        {79, 0x47, false},   // keypad 7 / Home
        {110, 0x47, true},   // Home
        {104, 0x1c, true},   // keypad Enter
        {105, 0x1d, true},   // right Ctrl
        {108, 0x38, true},   // right Alt
        {119, 0x53, true},   // Delete
        {77, 0x45, true},    // NumLock
        {127, 0x45, false},  // Pause
        {133, 0x5b, true},   // left Windows key
        {7, 0, false},      {256, 0, false},
    };
    for (const auto& c : cases) {
        const ScanCode scanCode = ScanCodeFromKeycode(c.keycode);
        EXPECT_EQ(scanCode.code, c.code) << c.keycode;
        EXPECT_EQ(scanCode.extended, c.extended) << c.keycode;
    }
}

// Bits 0 to 15 hold the repeat count, 16 to 23 the scan code and bit 24 the extended flag. Bit 30
// is set when the key is repeated or released, and bit 31 only when it is released. The count is
// clamped to 1..0xFFFF, so 0 and -5 give 1 and 0x12345 gives 0xFFFF. A scan code over 0xFF keeps
// only its low byte, so 0x1FF gives 0xFF.
TEST(KeyMessageLParam, PlacesEachFieldInItsBits) {
    const struct {
        quint32 scanCode;
        bool extended;
        bool released;
        int repeatCount;
        bool repeated;
        quint64 lParam;
    } cases[] = {
        {0x44, false, false, 1, false, 0x0044'0001},       {0x44, false, true, 1, false, 0xC044'0001},
        {0x47, true, false, 1, false, 0x0147'0001},        {0x47, true, true, 1, false, 0xC147'0001},
        {0x10, false, false, 1, true, 0x4010'0001},        {0x10, false, false, 3, true, 0x4010'0003},
        {0x10, false, false, 0, false, 0x0010'0001},       {0x10, false, false, -5, false, 0x0010'0001},
        {0x10, false, false, 0x12345, false, 0x0010'FFFF}, {0x1FF, false, false, 1, false, 0x00FF'0001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyMessageLParam(c.scanCode, c.extended, c.released, c.repeatCount, c.repeated), c.lParam)
            << std::hex << c.lParam;
    }
    // When left out, the repeat count defaults to 1 and the repeat flag to false.
    EXPECT_EQ(KeyMessageLParam(0x44, false, false), 0x0044'0001u);
}

// The marker can only be told apart from real key messages if it is nonzero, has an empty
// scan-code byte and has bit 31 clear. The loops then try every scan code with each mix of the
// three flags and counts on both sides of the clamping bounds, and none may produce the marker.
TEST(LauncherMarker, HasNoScanCodeAndNoKeystrokeCarriesIt) {
    EXPECT_NE(LAUNCHER_MARKER, 0u);
    EXPECT_EQ((LAUNCHER_MARKER >> 16) & 0xFF, 0u);
    EXPECT_LT(LAUNCHER_MARKER, 0x8000'0000u);
    for (quint32 scanCode = 0; scanCode <= 0xFF; ++scanCode) {
        for (const int flags : {0, 1, 2, 3, 4, 5, 6, 7}) {
            for (const int repeatCount : {-1, 0, 1, 2, 0xFFFF, 0x10000}) {
                ASSERT_NE(KeyMessageLParam(scanCode, flags & 1, flags & 2, repeatCount, flags & 4),
                          LAUNCHER_MARKER)
                    << scanCode << ' ' << flags << ' ' << repeatCount;
            }
        }
    }
}

}  // namespace
