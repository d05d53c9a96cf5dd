/*
 * Tests the login window's pure rules: its outer size from the frame and caption sizes, and its
 * centred position in a work area. It also checks the popup title chosen from an external-login
 * address, and whether User Account Control reads as on from the EnableLUA registry value.
 */
#include "LoginWindowRules.h"
#include "TempHome.h"
#include "endpoints.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

namespace {

// The inner size is 1102 by 662. A frame of 16 and a caption of 23 give 1102 + 16 by 662 + 16 +
// 23. A frame of 17 is first rounded down to 16.
TEST(LoginWindow, SizeAddsTheCaptionAndAnEvenFrame) {
    EXPECT_EQ(LoginWindowSize(0, 0), QSize(1102, 662));
    EXPECT_EQ(LoginWindowSize(16, 23), QSize(1118, 701));
    EXPECT_EQ(LoginWindowSize(17, 23), QSize(1118, 701)) << "an odd frame rounds down";
}

// Each coordinate is half the leftover space, truncated: (1920 - 1118) / 2 = 401, and (1040 - 701)
// / 2 = 169.5 is kept as 169.
TEST(LoginWindow, IsCentredFromTheWorkAreasOrigin) {
    EXPECT_EQ(LoginWindowPosition(QRect(0, 0, 1920, 1040), QSize(1118, 701)), QPoint(401, 169));
    EXPECT_EQ(LoginWindowPosition(QRect(100, 50, 1921, 1041), QSize(1118, 701)), QPoint(401, 170))
        << "half pixels are cut and the work area's own offset is not added";
    EXPECT_EQ(LoginWindowPosition(QRect(0, 0, 1000, 600), QSize(1118, 701)), QPoint(-59, -50))
        << "a small screen puts the window partly off it, towards zero";
}

// The path segment picks the title. An address off the external-login host falls back to the
// weixin title, even with a qzone path.
TEST(ExternalLoginPopup, TitleFollowsTheAddress) {
    const QString host = endpoints::externalLoginHost();
    EXPECT_EQ(ExternalLoginTitle("http://" + host + "/qzone/redirectToAuthorize.do?params=1"),
              QStringLiteral("QQ账号安全登录"));
    EXPECT_EQ(ExternalLoginTitle("http://" + host + "/weibo/redirectToAuthorize.do?params=1"),
              QStringLiteral("新浪微博账号安全登录"));
    EXPECT_EQ(ExternalLoginTitle("http://" + host + "/weixin/redirectToAuthorize.do?params"),
              QStringLiteral("微信账号安全登录"));
    EXPECT_EQ(ExternalLoginTitle(u"http://elsewhere/qzone/redirectToAuthorize.do?params=1"),
              QStringLiteral("微信账号安全登录"))
        << "QQ only on the external-login host";
}

// Only a DWORD equal to 1 counts as on. An absent value, 0, 2 and a string "1" all read as off.
TEST(LoginWindow, MinimisesAloneOnlyWhenUserAccountControlReadsOne) {
    const TempHome home;
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
    Registry machine(RegistryRoot::LocalMachine);
    EXPECT_FALSE(UserAccountControlOn()) << "no value";
    struct Case {
        RegistryValue value;
        bool on;
    };
    const Case cases[] = {
        {{RegistryValue::Type::Dword, {}, 1}, true},
        {{RegistryValue::Type::Dword, {}, 0}, false},
        {{RegistryValue::Type::Dword, {}, 2}, false},
        {{RegistryValue::Type::String, QStringLiteral("1"), 0}, false},
    };
    for (const Case& c : cases) {
        // Every case writes the same value name, so each check reads the value just written. The
        // ASSERT stops the test if a write fails, because the check would otherwise see the
        // previous case's value.
        ASSERT_TRUE(c.value.type == RegistryValue::Type::Dword
                        ? machine.setDword(key, QStringLiteral("EnableLUA"), c.value.number)
                        : machine.setString(key, QStringLiteral("EnableLUA"), c.value.text));
        EXPECT_EQ(UserAccountControlOn(), c.on) << c.value.number << ' ' << c.value.text.toStdString();
    }
}

}  // namespace
