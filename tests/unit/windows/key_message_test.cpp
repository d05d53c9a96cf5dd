#include "KeyMessage.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

namespace {

struct PassedOnCase {
    const char* name;
    int virtualKey;
    int modifiers;
};

class PassedOnKeyTest : public testing::TestWithParam<PassedOnCase> {};

// The frame matched the key with the modifiers it went down with; the main window must see
// the same ones however long ago they were released.
TEST_P(PassedOnKeyTest, ArrivesWithTheModifiersItWentDownWith) {
    const PassedOnCase& row = GetParam();
    const PassedOnKey key = KeyOfMessage(PassedOnKeyWParam(row.virtualKey, row.modifiers), ModifierNone);
    EXPECT_EQ(key.virtualKey, static_cast<quint64>(row.virtualKey));
    EXPECT_EQ(key.modifiers, row.modifiers);
}

const PassedOnCase kPassedOn[] = {
    {"CtrlTab", VK_TAB, ModifierCtrl},
    {"NoModifier", VK_F9, ModifierNone},
    {"AllModifiers", VK_F10, ModifierAlt | ModifierCtrl | ModifierShift},
};

INSTANTIATE_TEST_SUITE_P(Keys, PassedOnKeyTest, testing::ValuesIn(kPassedOn),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PassedOnKey, APlainKeyMessageTakesTheModifiersHeldNow) {
    const PassedOnKey key = KeyOfMessage(VK_F5, ModifierShift);
    EXPECT_EQ(key.virtualKey, static_cast<quint64>(VK_F5));
    EXPECT_EQ(key.modifiers, ModifierShift);
}

}  // namespace
