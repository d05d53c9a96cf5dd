#include "LoginWindowRules.h"
#include "endpoints.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginWindow, SizeAddsTheCaptionAndAnEvenFrame) {
    EXPECT_EQ(LoginWindowSize(0, 0), QSize(1102, 662));
    EXPECT_EQ(LoginWindowSize(16, 23), QSize(1118, 701));
    EXPECT_EQ(LoginWindowSize(17, 23), QSize(1118, 701)) << "an odd frame rounds down";
}

TEST(LoginWindow, IsCentredFromTheWorkAreasOrigin) {
    EXPECT_EQ(LoginWindowPosition(QRect(0, 0, 1920, 1040), QSize(1118, 701)), QPoint(401, 169));
    EXPECT_EQ(LoginWindowPosition(QRect(100, 50, 1921, 1041), QSize(1118, 701)), QPoint(401, 170))
        << "half pixels are cut and the work area's own offset is not added";
    EXPECT_EQ(LoginWindowPosition(QRect(0, 0, 1000, 600), QSize(1118, 701)), QPoint(-59, -50))
        << "a small screen puts the window partly off it, towards zero";
}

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

}  // namespace
