/*
 * Tests for the two range calculations behind a dump's memory list. StackRange picks the part of a
 * thread's stack to copy from its stack pointer and the process's mappings, or nothing.
 * CaptureRanges sorts and merges the wanted ranges, cuts excluded ones out of them and stops once
 * a byte budget is spent.
 */
#include "platform/crash/MemoryRanges.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

// Prints a range half-open in hex, so failed comparisons show readable addresses.
void PrintTo(const AddressRange& range, std::ostream* out) {
    *out << std::hex << "[0x" << range.begin << ", 0x" << range.end << ")";
}

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

// Only the bounds and permissions are set, and the mapping is always readable; StackRange is
// expected to decide from these alone.
Mapping Anonymous(std::uint64_t begin, std::uint64_t end, bool writable) {
    Mapping mapping;
    mapping.begin = begin;
    mapping.end = end;
    mapping.readable = true;
    mapping.writable = writable;
    return mapping;
}
Mapping Writable(std::uint64_t begin, std::uint64_t end) {
    return Anonymous(begin, end, true);
}
Mapping ReadOnly(std::uint64_t begin, std::uint64_t end) {
    return Anonymous(begin, end, false);
}

struct StackCase {
    const char* name;
    std::vector<Mapping> mappings;
    std::uint64_t stackPointer;
    std::optional<AddressRange> expected;
};

void PrintTo(const StackCase& c, std::ostream* out) {
    *out << c.name;
}

class StackRangeTest : public testing::TestWithParam<StackCase> {};

// Each case's range begins 128 bytes below the stack pointer, clipped at the mapping's bottom. It
// ends at the mapping's end or 512 KiB after its own start, whichever comes first.
TEST_P(StackRangeTest, KeepsTheRedZoneAndTheStackAboveUpToTheCap) {
    const StackCase& c = GetParam();
    EXPECT_EQ(StackRange(c.mappings, c.stackPointer), c.expected);
}

const std::uint64_t kStackBottom = 0x7ff000000000;

// In the shallow case the copy is 4 KiB + 128 bytes, from 60 KiB - 128 up to the mapping's end at
// 64 KiB. In the deep case the 8 MiB mapping is cut to 512 KiB starting at 1 MiB - 128. A pointer
// 4 KiB below every mapping, as after an overflow, takes the writable mapping just above from its
// bottom. A pointer 1 MiB + 1 below, a read-only mapping above, or no mapping above gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Stacks, StackRangeTest,
    testing::Values(
        StackCase{"ShallowStackToTheEndOfItsMapping",
                  {ReadOnly(0x1000, 0x2000), Writable(kStackBottom, kStackBottom + 64 * KiB)},
                  kStackBottom + 60 * KiB,
                  AddressRange{kStackBottom + 60 * KiB - 128, kStackBottom + 64 * KiB}},
        StackCase{"DeepStackCappedAt512KiB",
                  {Writable(kStackBottom, kStackBottom + 8 * MiB)},
                  kStackBottom + 1 * MiB,
                  AddressRange{kStackBottom + 1 * MiB - 128, kStackBottom + 1 * MiB - 128 + 512 * KiB}},
        StackCase{"RedZoneClippedAtTheBottomOfTheMapping",
                  {Writable(kStackBottom, kStackBottom + 64 * KiB)},
                  kStackBottom + 16,
                  AddressRange{kStackBottom, kStackBottom + 64 * KiB}},
        StackCase{"OverflowedMainThreadTakesTheStackJustAbove",
                  {ReadOnly(0x1000, 0x2000), Writable(kStackBottom, kStackBottom + 8 * MiB)},
                  kStackBottom - 4 * KiB,
                  AddressRange{kStackBottom, kStackBottom + 512 * KiB}},
        StackCase{"NothingWhenTheMappingAboveIsFartherThan1MiB",
                  {Writable(kStackBottom, kStackBottom + 8 * MiB)},
                  kStackBottom - 1 * MiB - 1,
                  std::nullopt},
        StackCase{"NothingWhenTheMappingAboveIsNotWritable",
                  {ReadOnly(kStackBottom, kStackBottom + 64 * KiB)},
                  kStackBottom - 4 * KiB,
                  std::nullopt},
        StackCase{"NothingAboveEveryMapping", {Writable(0x1000, 0x2000)}, kStackBottom, std::nullopt}),
    [](const testing::TestParamInfo<StackCase>& info) { return info.param.name; });

// The budget is in bytes, and expected lists the result in address order.
struct CaptureCase {
    const char* name;
    std::vector<AddressRange> wanted;
    std::vector<AddressRange> excluded;
    std::uint64_t budget;
    std::vector<AddressRange> expected;
};

void PrintTo(const CaptureCase& c, std::ostream* out) {
    *out << c.name;
}

class CaptureRangesTest : public testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureRangesTest, MergesCutsAndStopsAtTheBudget) {
    const CaptureCase& c = GetParam();
    EXPECT_EQ(CaptureRanges(c.wanted, c.excluded, c.budget), c.expected);
}

// Large enough that the budget never trims the cases that are not about it.
constexpr std::uint64_t kPlenty = 64 * MiB;
// These two are adjacent, so together they exclude 0x5000 to 0x5400, as a command line followed by
// its environment would.
const AddressRange kArguments{0x5000, 0x5100};
const AddressRange kEnvironment{0x5100, 0x5400};

// Ranges that overlap or merely touch, such as 0x2000-0x4000 and 0x4000-0x5000, merge into one,
// and empty exclusions change nothing. With a 0x3000 budget, the first wanted range 0x9000-0xB000
// takes all 0x2000 of its bytes, leaving only 0x1000 for 0x1000-0x3000. The output is still sorted
// by address.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CaptureRangesTest,
    testing::Values(
        CaptureCase{"SortedAndKeptApart",
                    {{0x9000, 0xA000}, {0x1000, 0x2000}},
                    {},
                    kPlenty,
                    {{0x1000, 0x2000}, {0x9000, 0xA000}}},
        CaptureCase{"OverlappingAndTouchingMerged",
                    {{0x1000, 0x3000}, {0x2000, 0x4000}, {0x4000, 0x5000}, {0x1800, 0x1900}},
                    {},
                    kPlenty,
                    {{0x1000, 0x5000}}},
        CaptureCase{"CommandLineAndEnvironmentCutFromTheMiddle",
                    {{0x4000, 0x6000}},
                    {kArguments, kEnvironment},
                    kPlenty,
                    {{0x4000, 0x5000}, {0x5400, 0x6000}}},
        CaptureCase{
            "CutAtTheTopEdge", {{0x4000, 0x5400}}, {kArguments, kEnvironment}, kPlenty, {{0x4000, 0x5000}}},
        CaptureCase{"CutAtTheBottomEdge",
                    {{0x5000, 0x6000}},
                    {kArguments, kEnvironment},
                    kPlenty,
                    {{0x5400, 0x6000}}},
        CaptureCase{"RangeWhollyInsideACutIsGone",
                    {{0x5180, 0x5200}, {0x1000, 0x2000}},
                    {kArguments, kEnvironment},
                    kPlenty,
                    {{0x1000, 0x2000}}},
        CaptureCase{"RangesBesideTheCutsUntouched",
                    {{0x4000, 0x5000}, {0x5400, 0x5800}},
                    {kArguments, kEnvironment},
                    kPlenty,
                    {{0x4000, 0x5000}, {0x5400, 0x5800}}},
        CaptureCase{"EmptyCutsChangeNothing",
                    {{0x4000, 0x6000}},
                    {{0, 0}, {0x5000, 0x5000}},
                    kPlenty,
                    {{0x4000, 0x6000}}},
        CaptureCase{"BudgetServesTheFirstWantedFirst",
                    {{0x9000, 0xB000}, {0x1000, 0x3000}},
                    {},
                    0x3000,
                    {{0x1000, 0x2000}, {0x9000, 0xB000}}},
        CaptureCase{"NothingWithoutBudget", {{0x1000, 0x2000}}, {}, 0, {}}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });

}  // namespace
