#include "UpdaterArguments.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

const QString kUpdate = u"/opt/vek/Update"_s;
const QString kUrl = u"http://127.0.0.1:18401/update/p.zip"_s;

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    bool accepted;
    bool tagTaken;  // the tag would name the launcher to start again after a refusal
};

void PrintTo(const ArgumentsCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdaterArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(UpdaterArgumentsTest, OnlyTheLaunchersFourValues) {
    EXPECT_EQ(ParseUpdaterArguments(GetParam().arguments).has_value(), GetParam().accepted);
    EXPECT_EQ(HandOverTag(GetParam().arguments).has_value(), GetParam().tagTaken);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, UpdaterArgumentsTest,
    testing::Values(
        ArgumentsCase{"Four", {kUpdate, kUrl, "3014", "Vektra", "vek"}, true, true},
        // A missing address leaves three values.
        ArgumentsCase{"Three", {kUpdate, "3014", "Vektra", "vek"}, false, false},
        ArgumentsCase{"ProgramNameFirst", {kUpdate, "Update", kUrl, "3014", "Vektra", "vek"}, false, false},
        ArgumentsCase{"None", {kUpdate}, false, false},
        ArgumentsCase{"EmptyAddress", {kUpdate, "", "3014", "Vektra", "vek"}, false, true},
        ArgumentsCase{"EmptyVersion", {kUpdate, kUrl, "", "Vektra", "vek"}, false, true},
        ArgumentsCase{"AddressAtItsLimit", {kUpdate, QString(511, u'a'), "1", "V", "vek"}, true, true},
        ArgumentsCase{"AddressOverItsLimit", {kUpdate, QString(512, u'a'), "1", "V", "vek"}, false, true},
        ArgumentsCase{"VersionOverItsLimit", {kUpdate, kUrl, QString(64, u'1'), "V", "vek"}, false, true},
        ArgumentsCase{"NameOverItsLimit", {kUpdate, kUrl, "1", QString(128, u'n'), "vek"}, false, true},
        ArgumentsCase{"TagAtItsLimit", {kUpdate, kUrl, "1", "V", QString(27, u't')}, true, true},
        ArgumentsCase{"TagOverItsLimit", {kUpdate, kUrl, "1", "V", QString(28, u't')}, false, false},
        ArgumentsCase{"TagAPath", {kUpdate, kUrl, "1", "V", "../bin/sh"}, false, false},
        ArgumentsCase{"TagDotDot", {kUpdate, kUrl, "1", "V", ".."}, false, false},
        ArgumentsCase{"VersionAPath", {kUpdate, kUrl, "30001004/x", "V", "vek"}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* name;
    QString address;
    QString version;
    bool handedOver;
};

class UpdaterCommandLineTest : public testing::TestWithParam<LineCase> {};

// What the launcher hands over is read back by the updater as the same four values, or is
// not handed over at all.
TEST_P(UpdaterCommandLineTest, ReachesTheUpdaterWholeOrNotAtAll) {
    const LineCase& row = GetParam();
    const UpdaterArguments values{row.address, row.version, u"Vektra"_s, u"vek"_s};
    const std::optional<QString> line = UpdaterCommandLine(values);
    ASSERT_EQ(line.has_value(), row.handedOver);
    if (line) {
        EXPECT_EQ(*line, row.address + QStringLiteral(" ") + row.version + QStringLiteral(" Vektra vek"));
    }
}

const QString kAddress = u"http://127.0.0.1:18401/update/vek-30001004.zip"_s;

INSTANTIATE_TEST_SUITE_P(
    Lines, UpdaterCommandLineTest,
    testing::Values(
        LineCase{"Plain", kAddress, "30001004", true},
        // The updater takes no fewer than four values: a missing address is not handed over.
        LineCase{"MissingAddress", "", "30001004", false},
        LineCase{"VersionThatIsAPath", kAddress, "30001004/x", false},
        // 508 characters of address: within what the configuration keeps, past what the line holds.
        LineCase{"LineTooLong", "http://127.0.0.1:18401/" + QString(485, u'a'), "30001004", false},
        // 511 characters in all: the address, three blanks, "30001004", "Vektra" and "vek".
        LineCase{"LineAtItsLimit", "http://127.0.0.1:18401/" + QString(468, u'a'), "30001004", true},
        LineCase{"LineOneTooLong", "http://127.0.0.1:18401/" + QString(469, u'a'), "30001004", false},
        LineCase{"BlankInVersion", kAddress, "30001004 beta", false},
        LineCase{"TabInVersion", kAddress, "30001004\tbeta", false},
        LineCase{"BlankInAddress", "http://127.0.0.1:18401/update/vek 30001004.zip", "30001004", false},
        LineCase{"TabInAddress", "http://127.0.0.1:18401/update/vek\t30001004.zip", "30001004", false},
        LineCase{"QuoteInVersion", kAddress, "30001004\"", false},
        LineCase{"QuotedVersion", kAddress, "\"30001004\"", false},
        LineCase{"AddressOpeningWithAQuote", "\"" + kAddress, "30001004", false},
        // The first value is read like a program name: quotes and backslashes inside it are literal.
        LineCase{"QuoteInsideAddress", "http://127.0.0.1:18401/update/vek\"1.zip", "30001004", true},
        LineCase{"BackslashesInAddress", "http://h/a\\b\\\\c", "30001004", true},
        LineCase{"BackslashesInVersion", kAddress, "3\\0\\\\1", true},
        LineCase{"BackslashBeforeQuoteInVersion", kAddress, "3\\\"4", false},
        LineCase{"DottedVersion", kAddress, "3.0.1.4", true}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
