/*
 * Checks splitCommandLine against a table of command lines and the argument lists that Windows
 * parsing gives for them, with one parameterized test per row, named after that row. The rows
 * cover three regions that the parser treats differently. First is the program name: it ends at
 * the first space or tab and keeps quotes and backslashes literally, unless it opens with a quote,
 * in which case it ends at the next quote. Second are the later arguments, with their rules for
 * backslashes before a quote and for runs of quotes. Third are leading blanks and empty or
 * all-blank lines, which give no arguments at all.
 */
#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace {

// One row of the table, handed to each run by GetParam.
struct SplitCase {
    // Becomes the test's name suffix through the name generator, so it has to be unique and made
    // of letters, digits or underscores only, as gtest requires.
    const char* name;
    // The whole line as the process receives it, program name included. For example,
    // three"""quotes gives three"quotes: the first quote opens quoting, the next two inside quotes
    // make one literal quote and quoting stays open. Likewise \\"two" gives \two: two backslashes
    // before a quote become one, and that quote opens quoting.
    QString line;
    // Empty for an empty or all-blank line, so no program name is invented. The Updater rows show
    // that an address holding a blank, or one broken by a quote, splits into separate arguments.
    QStringList expected;
};

// Empty fixture: it exists only so that TEST_P can read one SplitCase per run.
class SplitCommandLine : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, GivesTheWindowsArguments) {
    const SplitCase& row = GetParam();
    // The rows that are not raw strings put real tab, carriage return and newline characters into
    // the line. Only space and tab separate arguments; \r and \n stay inside one.
    const QStringList actual = splitCommandLine(row.line);
    // Joining with "][" inside brackets makes empty or blank-edged arguments visible. For example,
    // {"exe", ""} prints as 2: [exe][].
    EXPECT_EQ(actual, row.expected) << "got " << actual.size() << ": [" << actual.join("][").toStdString()
                                    << "]";
}

// Command lines are C++ raw strings: one backslash is one backslash.
INSTANTIATE_TEST_SUITE_P(
    Windows, SplitCommandLine,
    testing::Values(
        SplitCase{"ProgramAlone", R"(exe)", {"exe"}},
        SplitCase{"OnlyDoubleQuoteIsSpecial",
                  R"(exe arg1 arg2 "arg three" 'four five` six\ $even))",
                  {"exe", "arg1", "arg2", "arg three", "'four", "five`", R"(six\)", "$even)"}},
        SplitCase{"OnlySpaceAndTabSeparate",
                  "exe arg=1 arg-2 three\tfour\rfour\nfour ",
                  {"exe", "arg=1", "arg-2", "three", "four\rfour\nfour"}},
        SplitCase{"QuotesInsideAnArgument",
                  R"(exe arg"one" "second"arg thirdarg )",
                  {"exe", "argone", "secondarg", "thirdarg"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", R"(exe arg1 "unclosed)", {"exe", "arg1", "unclosed"}},
        SplitCase{"LoneQuoteIsAnEmptyArgument", R"(exe arg1 ")", {"exe", "arg1", ""}},
        SplitCase{"NoShellMetacharacters",
                  R"(exe "one^" "arg"&two three|four)",
                  {"exe", "one^", "arg&two", "three|four"}},
        SplitCase{"NoVariables", R"(exe %TMPDIR% %2)", {"exe", "%TMPDIR%", "%2"}},
        SplitCase{"BackslashesWithoutQuoteUnchanged",
                  R"(exe o\ne t\\wo t\\\ree f\\\\our )",
                  {"exe", R"(o\ne)", R"(t\\wo)", R"(t\\\ree)", R"(f\\\\our)"}},
        SplitCase{"BackslashesWithoutQuoteUnchangedInQuotes",
                  R"(exe "o\ne" "t\\wo" "t\\\ree" "f\\\\our")",
                  {"exe", R"(o\ne)", R"(t\\wo)", R"(t\\\ree)", R"(f\\\\our)"}},
        SplitCase{"BackslashesBeforeQuote",
                  R"(exe \"one \\"two" \\\"three \\\\"four" end)",
                  {"exe", R"("one)", R"(\two)", R"(\"three)", R"(\\four)", "end"}},
        SplitCase{"BackslashesBeforeQuoteInQuotes",
                  R"(exe "one\" still" "two\\" "three\\\" still" "four\\\\" end)",
                  {"exe", R"(one" still)", R"(two\)", R"(three\" still)", R"(four\\)", "end"}},
        SplitCase{"TwoQuotesOutside", R"(exe two""quotes)", {"exe", "twoquotes"}},
        SplitCase{"ThreeQuotesOutside", R"(exe three"""quotes)", {"exe", R"(three"quotes)"}},
        SplitCase{"FourQuotesOutsideOpen", R"(exe four"""" quotes")", {"exe", R"(four" quotes)"}},
        SplitCase{"SixQuotesOutside", R"(exe six""""""quotes)", {"exe", R"(six""quotes)"}},
        SplitCase{"TwoQuotesInside", R"(exe "two""quotes next)", {"exe", R"(two"quotes)", "next"}},
        SplitCase{"TwoQuotesInsideBeforeBlank", R"(exe "two"" next)", {"exe", R"(two")", "next"}},
        SplitCase{"FiveQuotesInside", R"(exe "five"""""quotes next)", {"exe", R"(five""quotes)", "next"}},
        SplitCase{"BackslashesAndQuoteRuns",
                  R"(exe "the crazy \\"""\\" quotes)",
                  {"exe", R"(the crazy \"\)", "quotes"}},
        SplitCase{"ProgramNameKeepsQuotes", R"(exe"file"path arg1)", {R"(exe"file"path)", "arg1"}},
        SplitCase{"ProgramNameEndsAtTab", "exe\"file\"path\targ1", {R"(exe"file"path)", "arg1"}},
        SplitCase{"ProgramNameKeepsBackslashes", R"(exe"path\ arg1)", {R"(exe"path\)", "arg1"}},
        SplitCase{"ProgramNameEscapeIsLiteral", R"(\"exe "arg one")", {R"(\"exe)", "arg one"}},
        SplitCase{"QuotedProgramName", R"("spaced exe" "next arg")", {"spaced exe", "next arg"}},
        SplitCase{"QuotedProgramNameThenTab", "\"spaced exe\"\t\"next arg\"", {"spaced exe", "next arg"}},
        SplitCase{
            "QuotedProgramNameEndsAtSecondQuote", R"("exe"arg" one" argtwo)", {"exe", "arg one", "argtwo"}},
        SplitCase{"QuotedProgramNameKeepsBackslash",
                  R"("spaced exe\"arg1 arg2)",
                  {R"(spaced exe\)", "arg1", "arg2"}},
        SplitCase{"QuoteAfterProgramNameOpens", R"("two"" arg1 )", {"two", " arg1 "}},
        SplitCase{"TwoQuotesAfterProgramName", R"("three""" arg2)", {"three", "", "arg2"}},
        SplitCase{"ThreeQuotesAfterProgramName", R"("four""""arg1)", {"four", R"("arg1)"}},
        SplitCase{"LeadingBlankSkipped", R"( "arg"one argtwo)", {"arg", "one", "argtwo"}},
        SplitCase{"LeadingBlanksAndTabsSkipped", " \t exe arg", {"exe", "arg"}},
        SplitCase{"EmptyLine", "", {}}, SplitCase{"BlankLine", " \t ", {}},
        SplitCase{
            "UpdaterLine", R"(http://h/p.zip 3014 Vektra vek)", {"http://h/p.zip", "3014", "Vektra", "vek"}},
        SplitCase{"UpdaterLineWithoutAddress", R"( 3014 Vektra vek)", {"3014", "Vektra", "vek"}},
        SplitCase{"UpdaterLineWithProgramName",
                  R"(Update.exe http://h/p.zip 3014 Vektra vek)",
                  {"Update.exe", "http://h/p.zip", "3014", "Vektra", "vek"}},
        SplitCase{"UpdaterValueWithBlank",
                  R"(http://h/p.zip 3.0 beta Vektra vek)",
                  {"http://h/p.zip", "3.0", "beta", "Vektra", "vek"}},
        SplitCase{"UpdaterAddressWithBlank",
                  R"(http://h/my file.zip 3014 Vektra vek)",
                  {"http://h/my", "file.zip", "3014", "Vektra", "vek"}},
        SplitCase{"UpdaterAddressStartingWithQuote",
                  R"("http://h/a"b 3014 Vektra vek)",
                  {"http://h/a", "b", "3014", "Vektra", "vek"}},
        SplitCase{
            "UpdaterQuotedAddressWithBackslash", R"("http://h/a\"b 3014)", {R"(http://h/a\)", "b", "3014"}},
        SplitCase{"UpdaterAddressWithLaterQuoteAndBackslash",
                  R"(http://h/a"b\" 3014 Vektra vek)",
                  {R"(http://h/a"b\")", "3014", "Vektra", "vek"}},
        SplitCase{"RepeatedBlanksAreOneSeparator", "a  b \t c", {"a", "b", "c"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

}  // namespace
