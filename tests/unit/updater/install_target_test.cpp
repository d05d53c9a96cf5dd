/*
 * Checks how InstallTarget turns a queued entry name into an absolute path, given the program,
 * common-files and system32 folders. A first component Common Files, in any letter case and
 * followed by a separator, maps the rest below the common-files folder. A first component System32
 * is kept whole below the system32 folder. Anything else lands in the program folder, with
 * backslashes turned into slashes. Entries that name a folder itself, or climb out of it, give an
 * empty string.
 */
#include "InstallTarget.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The name becomes the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct TargetCase {
    const char* name;
    QString entry;
    QString target;
};

class InstallTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(InstallTargetTest, MapsTheQueuedName) {
    InstallContext context;
    context.programFolder = u"/p/"_s;
    context.commonFilesFolder = u"/c/"_s;
    context.system32Folder = u"/s/"_s;
    // The three folders end in a slash, and the expected paths show the mapped rest directly after
    // them: "vek" becomes "/p/vek".
    EXPECT_EQ(InstallTarget(GetParam().entry, context), GetParam().target);
}

// For example, "System32\\K.dll" becomes "/s/System32/K.dll", keeping the component that chose the
// folder, while "Common Files\\X\\Y.dll" becomes "/c/X/Y.dll", dropping it. The empty results
// include "Common Files\\" with nothing after it and ".", the program folder itself.
INSTANTIATE_TEST_SUITE_P(
    Names, InstallTargetTest,
    testing::Values(
        TargetCase{"ProgramFolder", u"vek"_s, u"/p/vek"_s},
        TargetCase{"ProgramSubFolderKeepsCase", u"Data\\Maps\\A.bin"_s, u"/p/Data/Maps/A.bin"_s},
        TargetCase{"CommonFilesKeepsTheRestsCase", u"Common Files\\X\\Y.dll"_s, u"/c/X/Y.dll"_s},
        TargetCase{"CommonFilesInAnyLetterCase", u"COMMON FILES\\z.dll"_s, u"/c/z.dll"_s},
        TargetCase{"CommonFilesWithSlash", u"common files/z.dll"_s, u"/c/z.dll"_s},
        // Only a first component of that name leaves the program folder.
        TargetCase{"CommonFilesFurtherIn", u"Shared\\Common Files\\z.dll"_s,
                   u"/p/Shared/Common Files/z.dll"_s},
        TargetCase{"CommonFilesInAFileName", u"my common files.txt"_s, u"/p/my common files.txt"_s},
        TargetCase{"CommonFilesWithoutSeparator", u"Common FilesZ.dll"_s, u"/p/Common FilesZ.dll"_s},
        TargetCase{"CommonFilesBeforeSystem32", u"Common Files\\System32\\k.dll"_s, u"/c/System32/k.dll"_s},
        TargetCase{"System32KeepsTheWholeName", u"System32\\K.dll"_s, u"/s/System32/K.dll"_s},
        TargetCase{"System32InAnyLetterCase", u"system32\\k.dll"_s, u"/s/system32/k.dll"_s},
        TargetCase{"System32InAFileName", u"old system32 notes.txt"_s, u"/p/old system32 notes.txt"_s},
        TargetCase{"NothingAfterCommonFiles", u"Common Files\\"_s, QString()},
        TargetCase{"OnlyTheFolderItselfAfterCommonFiles", u"Common Files\\."_s, QString()},
        TargetCase{"ClimbAfterCommonFiles", u"Common Files\\..\\evil.dll"_s, QString()},
        TargetCase{"TheProgramFolderItself", u"."_s, QString()}),
    [](const auto& info) { return info.param.name; });

}  // namespace
