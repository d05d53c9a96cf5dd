/*
 * Checks how page addresses are classified. IsPageCommand looks for the app: prefix.
 * IsExternalAuthorisation and IsExternalLoginCompletion look for login paths on
 * endpoints::externalLoginHost(). LoggedAddressPart shortens an address to 55 characters, and
 * LoggedAddress also masks its query values.
 */
#include "LoginInterception.h"
#include "endpoints.h"

#include <gtest/gtest.h>

namespace {

// The path is appended to the host as given, and the scheme defaults to http.
QString onHost(const char* path, const char* scheme = "http") {
    return QString::fromLatin1(scheme) + "://" + endpoints::externalLoginHost() + QString::fromLatin1(path);
}

// The prefix must open the text in exactly this case; app: alone already counts.
TEST(PageCommand, IsExactlyTheAppPrefix) {
    EXPECT_TRUE(IsPageCommand(u"app:"));
    EXPECT_TRUE(IsPageCommand(u"app:loadgame?s1-bob|http://x/"));
    EXPECT_FALSE(IsPageCommand(u"App:loadgame"));
    EXPECT_FALSE(IsPageCommand(u"APP:loadgame"));
    EXPECT_FALSE(IsPageCommand(u"app"));
    EXPECT_FALSE(IsPageCommand(u""));
    EXPECT_FALSE(IsPageCommand(u" app:loadgame"));
}

struct AddressCase {
    const char* name;
    QString address;
    bool authorisation;
    bool completion;
};

// Names the row in gtest output instead of dumping its QString fields.
void PrintTo(const AddressCase& row, std::ostream* out) {
    *out << row.name;
}

class ExternalLogin : public testing::TestWithParam<AddressCase> {};

TEST_P(ExternalLogin, IsRecognisedByItsPathOnTheExternalLoginHost) {
    const AddressCase& row = GetParam();
    EXPECT_EQ(IsExternalAuthorisation(row.address), row.authorisation);
    EXPECT_EQ(IsExternalLoginCompletion(row.address), row.completion);
}

// From the rows, authorisation is found anywhere in the address, under http or https. The path is
// case-sensitive and must sit on the login host; qzone and weibo need 'params=' while weixin takes
// 'params' alone. Completion is a callback.do or extAutoBind.do path, and the same callback stops
// being recognised once 39 characters come before it.
const AddressCase kAddresses[] = {
    {"QzoneAuthorisation", onHost("/qzone/redirectToAuthorize.do?params=abc"), true, false},
    {"WeiboAuthorisation", onHost("/weibo/redirectToAuthorize.do?params=abc"), true, false},
    {"WeChatAuthorisationWithoutEquals", onHost("/weixin/redirectToAuthorize.do?paramsX"), true, false},
    {"QzoneWithoutEqualsIsNot", onHost("/qzone/redirectToAuthorize.do?paramsX"), false, false},
    {"AuthorisationAnywhereInTheAddress",
     "http://elsewhere/go?next=" + onHost("/weibo/redirectToAuthorize.do?params=1"), true, false},
    {"AuthorisationOverHttps", onHost("/qzone/redirectToAuthorize.do?params=1", "https"), true, false},
    {"CaseMatters", onHost("/QZONE/redirectToAuthorize.do?params=1"), false, false},
    {"OtherHost", "http://127.0.0.9:1/qzone/redirectToAuthorize.do?params=1", false, false},
    {"QzoneCallback", onHost("/qzone/callback.do?code=1"), false, true},
    {"WeiboCallback", onHost("/weibo/callback.do?state=1"), false, true},
    {"QzoneAutoBind", onHost("/qzone/extAutoBind.do"), false, true},
    {"WeChatCallback", onHost("/weixin/callback.do?code=1"), false, true},
    {"CallbackPastTheFirst55Characters", "http://a/" + QString(30, 'x') + onHost("/qzone/callback.do?code=1"),
     false, false},
};

INSTANTIATE_TEST_SUITE_P(Addresses, ExternalLogin, testing::ValuesIn(kAddresses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExternalLogin, LogsTheFirst55CharactersWithTheQueryValuesMasked) {
    const QString address(80, 'a');
    // An 80-character address is cut to 55, and a shorter one comes back unchanged.
    EXPECT_EQ(LoggedAddressPart(address).size(), 55);
    EXPECT_EQ(LoggedAddressPart(u"short"), u"short");
    struct Case {
        const char* address;
        const char* logged;
    };
    // Each value after '=' becomes '*' while keys stay; a key without '=' has no value to mask,
    // and a lone '?' stays. In the last row the value begins at character 47, so the cut keeps 9
    // of its 16 characters, and those become a single '*'.
    const Case cases[] = {
        {"http://x/qzone/callback.do?code=SECRET42&state=abc", "http://x/qzone/callback.do?code=*&state=*"},
        {"http://x/weixin/redirectToAuthorize.do?params&id=7",
         "http://x/weixin/redirectToAuthorize.do?params&id=*"},
        {"http://x/page.htm?", "http://x/page.htm?"},
        {"http://x/page.htm", "http://x/page.htm"},
        // Cut at 55 characters first: a value cut short is masked all the same.
        {"http://example.invalid/qzone/callback.do?code=0123456789abcdef",
         "http://example.invalid/qzone/callback.do?code=*"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoggedAddress(QString::fromLatin1(c.address)), QString::fromLatin1(c.logged)) << c.address;
    }
}

}  // namespace
