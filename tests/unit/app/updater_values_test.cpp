/*
 * Runs ReachesTheUpdaterWhole over rows of an update address and version, each passed with two
 * fixed values, and compares its answer with the row's expected flag.
 */
#include "UpdateCheck.h"

#include <gtest/gtest.h>

namespace {

struct ValuesCase {
    const char* name;
    QString address;
    QString version;
    // True when the row's values should be accepted, false when they should be refused.
    bool whole;
};

class UpdaterValues : public testing::TestWithParam<ValuesCase> {};

TEST_P(UpdaterValues, ReachTheUpdaterWholeOrAreRefused) {
    const ValuesCase& row = GetParam();
    // Only address and version vary; the last two values are the same in every row.
    EXPECT_EQ(ReachesTheUpdaterWhole({row.address, row.version, "Vektra", "vek"}), row.whole);
}

// Holds no blank, tab, quote or backslash, so a row that alters only the version tests the version
// alone.
const QString kAddress = QStringLiteral("http://127.0.0.1:18401/update/vek-30001004.zip");

// Going by the rows, these are refused: a blank or tab in either value, any quote in the version,
// and a quote opening the address. Backslashes pass in both, but not when one comes before a quote
// in the version.
INSTANTIATE_TEST_SUITE_P(
    Lines, UpdaterValues,
    testing::Values(
        ValuesCase{"Plain", kAddress, "30001004", true},
        // The designed short line: the updater gets three values and ends at once.
        ValuesCase{"MissingAddress", "", "30001004", true},
        ValuesCase{"BlankInVersion", kAddress, "30001004 beta", false},
        ValuesCase{"TabInVersion", kAddress, "30001004\tbeta", false},
        ValuesCase{"BlankInAddress", "http://127.0.0.1:18401/update/vek 30001004.zip", "30001004", false},
        ValuesCase{"TabInAddress", "http://127.0.0.1:18401/update/vek\t30001004.zip", "30001004", false},
        ValuesCase{"QuoteInVersion", kAddress, "30001004\"", false},
        ValuesCase{"QuotedVersion", kAddress, "\"30001004\"", false},
        ValuesCase{"AddressOpeningWithAQuote", "\"" + kAddress, "30001004", false},
        // The first value is read like a program name: quotes and backslashes inside it are literal.
        ValuesCase{"QuoteInsideAddress", "http://127.0.0.1:18401/update/vek\"1.zip", "30001004", true},
        ValuesCase{"BackslashesInAddress", "http://h/a\\b\\\\c", "30001004", true},
        ValuesCase{"BackslashesInVersion", kAddress, "3\\0\\\\1", true},
        ValuesCase{"BackslashBeforeQuoteInVersion", kAddress, "3\\\"4", false},
        ValuesCase{"DottedVersion", kAddress, "3.0.1.4", true}),
    [](const testing::TestParamInfo<ValuesCase>& info) { return std::string(info.param.name); });

}  // namespace
