#include "VersionScale.h"

#include "Version.h"

#include <QVersionNumber>

#include <gtest/gtest.h>

#include <compare>
#include <optional>
#include <ostream>

namespace {

using Status = VersionScaleStatus;

// Two dotted versions and how they order; none when the first is off the scale.
struct OrderCase {
    const char* name;
    const char16_t* a;
    const char16_t* b;
    // Expected order of a against b; std::nullopt marks a pair whose a must be refused as
    // PartOutOfRange while b still maps.
    std::optional<std::strong_ordering> order;
};

// Lets gtest show a failing row as its two texts rather than as raw pointers.
void PrintTo(const OrderCase& row, std::ostream* out) {
    *out << QString::fromUtf16(row.a).toStdString() << " against " << QString::fromUtf16(row.b).toStdString();
}

class VersionScaleOrder : public testing::TestWithParam<OrderCase> {};

// The scale is only as good as its agreement with part-by-part comparison of the dotted texts,
// which QVersionNumber does for any number of parts (CompareDottedNumbers reads three, so it
// never sees a revision).
TEST_P(VersionScaleOrder, OrdersAsTheDottedVersionsDo) {
    const OrderCase& row = GetParam();
    const ScaledVersion a = VersionOnScale(row.a);
    const ScaledVersion b = VersionOnScale(row.b);
    // A refused pair checks only the statuses; a's value is streamed to show what it mapped to.
    if (!row.order) {
        EXPECT_EQ(a.status, Status::PartOutOfRange) << a.value;
        EXPECT_TRUE(b.ok());
        return;
    }
    // Stops here if either text failed to map, since both values would then be 0 and the
    // comparison would say nothing.
    ASSERT_TRUE(a.ok() && b.ok());
    const int dotted = QVersionNumber::compare(QVersionNumber::fromString(QStringView(row.a)),
                                               QVersionNumber::fromString(QStringView(row.b)));
    // QVersionNumber::compare returns a negative, zero or positive int, and comparing it with 0
    // turns that into a strong_ordering, so a row whose stated order is wrong fails here before
    // the scale is judged.
    ASSERT_EQ(dotted <=> 0, *row.order) << "the row itself misorders";
    EXPECT_EQ(a.value <=> b.value, *row.order) << a.value << " " << b.value;
    // 0 <=> order gives the reverse ordering (less becomes greater), so the swapped pair must
    // order the other way.
    EXPECT_EQ(b.value <=> a.value, 0 <=> *row.order);
}

constexpr auto kLess = std::strong_ordering::less;
constexpr auto kEqual = std::strong_ordering::equal;
constexpr auto kGreater = std::strong_ordering::greater;

INSTANTIATE_TEST_SUITE_P(
    Pairs, VersionScaleOrder,
    testing::Values(OrderCase{"TwoDigitRevisionBelowNextMinor", u"3.0.1.10", u"3.1.0.0", kLess},
                    OrderCase{"TwoDigitRevisionAboveOneDigit", u"3.0.1.9", u"3.0.1.10", kLess},
                    OrderCase{"Equal", u"3.0.1.3", u"3.0.1.3", kEqual},
                    OrderCase{"LeadingZerosEqual", u"03.00.01.003", u"3.0.1.3", kEqual},
                    OrderCase{"NextRevision", u"3.0.1.4", u"3.0.1.3", kGreater},
                    OrderCase{"TopRevisionBelowNextBuild", u"3.0.1.999", u"3.0.2.0", kLess},
                    OrderCase{"TopBuildBelowNextMinor", u"3.0.99.999", u"3.1.0.0", kLess},
                    OrderCase{"TopMinorBelowNextMajor", u"3.99.99.999", u"4.0.0.0", kLess},
                    OrderCase{"TwoDigitBuildAboveOneDigit", u"3.0.10.0", u"3.0.9.99", kGreater},
                    OrderCase{"TwoDigitMinorAboveOneDigit", u"3.10.0.0", u"3.9.99.999", kGreater},
                    OrderCase{"TwoDigitMajorAboveOneDigit", u"10.0.0.0", u"9.99.99.999", kGreater},
                    OrderCase{"EndsOfTheScale", u"0.0.0.0", u"213.99.99.999", kLess},
                    // Taken in, these would land on a neighbour's number (3.0.1.1000 on 3.0.2.0).
                    OrderCase{"RevisionOverItsGroup", u"3.0.1.1000", u"3.0.2.0", std::nullopt},
                    OrderCase{"BuildOverItsGroup", u"3.0.100.0", u"3.1.0.0", std::nullopt},
                    OrderCase{"MinorOverItsGroup", u"3.100.0.0", u"4.0.0.0", std::nullopt},
                    OrderCase{"MajorPastThe32BitRange", u"214.0.0.0", u"213.99.99.999", std::nullopt}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// One text with its expected status and value; every refused row expects value 0.
struct MapCase {
    const char* name;
    const char16_t* dotted;
    Status status;
    qint32 value;
};

void PrintTo(const MapCase& row, std::ostream* out) {
    *out << '"' << QString::fromUtf16(row.dotted).toStdString() << '"';
}

class VersionScaleMap : public testing::TestWithParam<MapCase> {};

TEST_P(VersionScaleMap, MapsOrSaysWhyNot) {
    const MapCase& row = GetParam();
    const ScaledVersion scaled = VersionOnScale(row.dotted);
    EXPECT_EQ(scaled.status, row.status);
    EXPECT_EQ(scaled.value, row.value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VersionScaleMap,
    testing::Values(MapCase{"ProductVersion", u"3.0.1.3", Status::OnScale, 30001003},
                    MapCase{"NextMinor", u"3.1.0.0", Status::OnScale, 30100000},
                    MapCase{"Lowest", u"0.0.0.0", Status::OnScale, 0},
                    MapCase{"Highest", u"213.99.99.999", Status::OnScale, 2139999999},
                    MapCase{"MajorOver", u"214.0.0.0", Status::PartOutOfRange, 0},
                    MapCase{"MinorOver", u"3.100.0.0", Status::PartOutOfRange, 0},
                    MapCase{"BuildOver", u"3.0.100.0", Status::PartOutOfRange, 0},
                    MapCase{"RevisionOver", u"3.0.1.1000", Status::PartOutOfRange, 0},
                    MapCase{"EndlessDigits", u"3.0.1.99999999999999999999999999", Status::PartOutOfRange, 0},
                    MapCase{"ManyLeadingZeros", u"0000000000000000000003.0.1.3", Status::OnScale, 30001003},
                    MapCase{"Empty", u"", Status::NotFourParts, 0},
                    MapCase{"OldScaleNumber", u"3013", Status::NotFourParts, 0},
                    MapCase{"ThreeParts", u"3.0.1", Status::NotFourParts, 0},
                    MapCase{"FiveParts", u"3.0.1.3.0", Status::NotFourParts, 0},
                    MapCase{"EmptyPart", u"3..1.3", Status::NotFourParts, 0},
                    MapCase{"TrailingDot", u"3.0.1.3.", Status::NotFourParts, 0},
                    MapCase{"TrailingBlank", u"3.0.1.3 ", Status::NotFourParts, 0},
                    MapCase{"LeadingBlank", u" 3.0.1.3", Status::NotFourParts, 0},
                    MapCase{"Signed", u"3.0.-1.3", Status::NotFourParts, 0},
                    MapCase{"Plus", u"+3.0.1.3", Status::NotFourParts, 0},
                    MapCase{"Letter", u"3.0.1.3a", Status::NotFourParts, 0},
                    MapCase{"FullWidthDigit", u"\uFF13.0.1.3", Status::NotFourParts, 0},
                    MapCase{"OverAndMalformed", u"3.0.1000.x", Status::NotFourParts, 0}),
    [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// The build derives the installed number from the product version with a twin of this mapping;
// the two must agree, as the statistics and crash files name the launcher 3.0.1.3.
TEST(VersionScaleBuild, InstalledVersionIsTheProductVersionOnTheScale) {
    EXPECT_EQ(Version::getVersion(), VersionOnScale(u"3.0.1.3").value);
}

}  // namespace
