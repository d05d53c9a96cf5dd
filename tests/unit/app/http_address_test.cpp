/*
 * Checks the address helpers with table-driven cases. SplitHttpAddress cuts an address into host,
 * port and object by position, and HasHttpScheme tests the scheme prefix in any letter case.
 * IsOnAllowedDomain judges only the host a request would connect to, and HostIsInDomain matches
 * whole labels. Each parameterized suite pairs a row struct with a PrintTo that prints the row's
 * name, so a failing row is reported by that name.
 */
#include "HttpAddress.h"

#include <gtest/gtest.h>

namespace {

// One row: the address, whether it splits at all, and the host, port and object expected when it
// does. The last three go unchecked for rows that do not split.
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
    // ASSERT ends the row when presence differs, so the field checks below run only on a split
    // that was expected.
    ASSERT_EQ(target.has_value(), row.splits);
    if (target) {
        EXPECT_EQ(target->host, row.host);
        EXPECT_EQ(target->port, row.port);
        EXPECT_EQ(target->object, row.object);
    }
}

// 259 characters is the longest host part that still splits; one more, as in HostPartOverItsLimit,
// is refused.
const QString kLongHost = QString(259, u'h');
// Likewise 511 is the longest object accepted, and 512 is refused.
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

// One row: an address and whether a request to it is allowed.
struct DomainCase {
    const char* name;
    const char* address;
    bool allowed;
};

void PrintTo(const DomainCase& row, std::ostream* out) {
    *out << row.name;
}

class AllowedDomains : public testing::TestWithParam<DomainCase> {};

// The build's domains are the simulator's hosts 127.0.0.1 to 127.0.0.3. Only the host the
// request would connect to counts.
TEST_P(AllowedDomains, JudgeTheHostTheRequestGoesTo) {
    const DomainCase& row = GetParam();
    EXPECT_EQ(IsOnAllowedDomain(QString::fromUtf8(row.address)), row.allowed) << row.address;
}

// Both addresses with a user part before '@' are refused, whichever side of it names an allowed
// host. A numeric host must equal an allowed address exactly: one more digit, one part fewer or a
// label in front all fail.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AllowedDomains,
    testing::Values(DomainCase{"Host", "http://127.0.0.1/x", true},
                    DomainCase{"HostWithAnyPort", "http://127.0.0.2:18401/a.png", true},
                    DomainCase{"HostWithoutObject", "http://127.0.0.3", true},
                    DomainCase{"SchemeInCapitals", "HTTP://127.0.0.1/x", true},
                    DomainCase{"DomainOnlyInTheQuery", "http://evil.example/x.zip?127.0.0.1", false},
                    DomainCase{"DomainOnlyInTheObject", "http://evil.example/127.0.0.2/a.png", false},
                    DomainCase{"DomainOnlyAfterAHash", "http://evil.example#127.0.0.1", false},
                    DomainCase{"DomainAsAUserPart", "http://127.0.0.1@evil.example/x", false},
                    DomainCase{"DomainBehindAPortAndUserPart", "http://evil.example:80@127.0.0.1/x", false},
                    DomainCase{"DomainAsThePrefixOfAnotherHost", "http://127.0.0.1.evil.example/x", false},
                    DomainCase{"LongerAddress", "http://127.0.0.12/x", false},
                    DomainCase{"NumericAddressHasNoSubDomains", "http://a.127.0.0.1/x", false},
                    DomainCase{"OtherHost", "http://127.0.0.5/a.png", false},
                    DomainCase{"ShorterAddress", "http://127.0.0/x", false},
                    DomainCase{"OtherScheme", "https://127.0.0.1/x", false},
                    DomainCase{"NoScheme", "127.0.0.1", false}, DomainCase{"Empty", "", false}));

// One row: a host, a domain and whether the host lies in that domain.
struct HostCase {
    const char* name;
    const char* host;
    const char* domain;
    bool inDomain;
};

void PrintTo(const HostCase& row, std::ostream* out) {
    *out << row.name;
}

class HostsInDomains : public testing::TestWithParam<HostCase> {};

TEST_P(HostsInDomains, MatchWholeLabelsOnly) {
    const HostCase& row = GetParam();
    EXPECT_EQ(HostIsInDomain(QString::fromLatin1(row.host), QString::fromLatin1(row.domain)), row.inDomain);
}

// A host matches when it equals the domain, or ends with a dot and the domain with a non-empty
// label before it, in any letter case. A numeric domain matches only itself. An empty host or
// domain never matches, and a trailing dot fails.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostsInDomains,
    testing::Values(HostCase{"Itself", "vantor.example", "vantor.example", true},
                    HostCase{"AnyLetterCase", "Vantor.EXAMPLE", "vantor.example", true},
                    HostCase{"SubDomain", "img.vantor.example", "vantor.example", true},
                    HostCase{"DeeperSubDomain", "a.b.vantor.example", "vantor.example", true},
                    HostCase{"NameEndingInTheDomain", "evilvantor.example", "vantor.example", false},
                    HostCase{"DomainAsAPrefix", "vantor.example.evil.example", "vantor.example", false},
                    HostCase{"ParentOfTheDomain", "example", "vantor.example", false},
                    HostCase{"EmptyLabelBelow", ".vantor.example", "vantor.example", false},
                    HostCase{"TrailingDot", "vantor.example.", "vantor.example", false},
                    HostCase{"NumericItself", "127.0.0.1", "127.0.0.1", true},
                    HostCase{"NothingBelowANumericAddress", "a.127.0.0.1", "127.0.0.1", false},
                    HostCase{"NumericPrefix", "127.0.0.12", "127.0.0.1", false},
                    HostCase{"EmptyHost", "", "vantor.example", false},
                    HostCase{"EmptyDomain", "vantor.example", "", false}));

}  // namespace
