#include "HttpAddress.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    QString address;
    bool splits;
    QString host;
    quint16 port;
    QString object;
};

void PrintTo(const SplitCase& row, std::ostream* out) {
    *out << row.name;
}

class SplitHttpAddressTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitHttpAddressTest, GivesHostPortAndObject) {
    const SplitCase& row = GetParam();
    const std::optional<HttpTarget> target = SplitHttpAddress(row.address);
    ASSERT_EQ(target.has_value(), row.splits);
    if (target) {
        EXPECT_EQ(target->host, row.host);
        EXPECT_EQ(target->port, row.port);
        EXPECT_EQ(target->object, row.object);
    }
}

const QString kLongHost = QString(259, u'h');
const QString kLongObject = QString(511, u'o');

INSTANTIATE_TEST_SUITE_P(
    Addresses, SplitHttpAddressTest,
    testing::Values(
        SplitCase{"PlainHost", "http://a.example/x/y?q=1", true, "a.example", 80, "x/y?q=1"},
        SplitCase{"PortFromTheHostPart", "http://a.example:8080/x", true, "a.example", 8080, "x"},
        SplitCase{"NoSlashMeansNoObject", "http://a.example:8080", true, "a.example", 8080, ""},
        SplitCase{"OnlyTheFirstSlashSplits", "http://h//x", true, "h", 80, "/x"},
        // The scheme's seven characters are skipped unseen, whatever they are.
        SplitCase{"SchemeNotLookedAt", "abcdefgh/x", true, "h", 80, "x"},
        SplitCase{"PortDigitsUpToTheFirstNonDigit", "http://h:81ab/x", true, "h", 81, "x"},
        SplitCase{"PortWrapsToSixteenBits", "http://h:65616/x", true, "h", 80, "x"},
        SplitCase{"PortZeroIsTheDefault", "http://h:0/x", true, "h", 80, "x"},
        SplitCase{"PortWithoutDigitsIsTheDefault", "http://h:/x", true, "h", 80, "x"},
        SplitCase{"ColonInTheObjectIsNoPort", "http://h/x:90", true, "h", 80, "x:90"},
        SplitCase{"HostPartAtItsLimit", "http://" + kLongHost + "/x", true, kLongHost, 80, "x"},
        SplitCase{"HostPartOverItsLimit", "http://" + kLongHost + "h/x", false, {}, 0, {}},
        SplitCase{
            "HostPartWithPortCountsWhole", "http://" + kLongHost.left(255) + ":8080/x", false, {}, 0, {}},
        SplitCase{"ObjectAtItsLimit", "http://h/" + kLongObject, true, "h", 80, kLongObject},
        SplitCase{"ObjectOverItsLimit", "http://h/" + kLongObject + "o", false, {}, 0, {}},
        SplitCase{"ShorterThanTheScheme", "http:", true, "", 80, ""}));

TEST(HttpAddress, SchemeIsHttpInAnyLetterCase) {
    for (const char* address : {"http://h/", "HTTP://h/", "hTtP://h"}) {
        EXPECT_TRUE(HasHttpScheme(QString::fromLatin1(address))) << address;
    }
    for (const char* address : {"https://h/", "http:/h/", " http://h/", "ftp://h/", ""}) {
        EXPECT_FALSE(HasHttpScheme(QString::fromLatin1(address))) << address;
    }
}

TEST(HttpAddress, AllowedDomainMayAppearAnywhereInTheAddress) {
    // The build's domains are the simulator's hosts 127.0.0.1 to 127.0.0.3.
    for (const char* address : {"http://127.0.0.2:18401/a.png", "http://elsewhere.example/x?from=127.0.0.3",
                                "http://127.0.0.12/x", "127.0.0.1"}) {
        EXPECT_TRUE(IsOnAllowedDomain(QString::fromLatin1(address))) << address;
    }
    for (const char* address :
         {"http://127.0.0.5/a.png", "http://elsewhere.example/", "http://127.0.0/x", ""}) {
        EXPECT_FALSE(IsOnAllowedDomain(QString::fromLatin1(address))) << address;
    }
}

}  // namespace
