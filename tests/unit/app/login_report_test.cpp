/*
 * Checks LoginReportAddress, which builds the login report address on endpoints::clientHost(). The
 * user id is the caption's text after its last hyphen, or the whole caption when there is none. It
 * is percent-encoded as UTF-8 with query characters escaped, then followed by the index count. The
 * lambda makes each row's name its test name.
 */
#include "LoginReport.h"

#include "endpoints.h"

#include <gtest/gtest.h>

namespace {

struct ReportCase {
    const char* name;
    const char16_t* caption;
    int count;
    const char* query;  // after "uid="
};

void PrintTo(const ReportCase& row, std::ostream* out) {
    *out << row.name;
}

class LoginReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(LoginReportTest, CarriesTheUserIdAfterTheLastHyphen) {
    const ReportCase& row = GetParam();
    EXPECT_EQ(LoginReportAddress(row.caption, row.count),
              "http://" + endpoints::clientHost() + "/login.htm?tag=vek&ver=3.0.1.3&uid=" + row.query);
}

INSTANTIATE_TEST_SUITE_P(Captions, LoginReportTest,
                         testing::Values(ReportCase{"ServerAndAccount", u"S1-alice", 1, "alice&index=1"},
                                         ReportCase{"LastHyphenCounts", u"双线一区-bob-42", 3, "42&index=3"},
                                         ReportCase{"NoHyphenIsAllId", u"carol", 2, "carol&index=2"},
                                         ReportCase{"TrailingHyphenEmptyId", u"S1-", 1, "&index=1"},
                                         ReportCase{"QueryCharactersStayInTheValue", u"S1-x&index=99#frag", 1,
                                                    "x%26index%3D99%23frag&index=1"},
                                         ReportCase{"NonAsciiEncoded", u"S1-玩家", 2,
                                                    "%E7%8E%A9%E5%AE%B6&index=2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoginReport, AnAddressThatWouldNotFitIsNotSent) {
    // "S1-" plus 600 characters makes an address too long to send, and the result is empty rather
    // than cut.
    EXPECT_TRUE(LoginReportAddress(QStringLiteral("S1-") + QString(600, u'a'), 1).isEmpty());
}

}  // namespace
