#include "InstallTarget.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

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
    EXPECT_EQ(InstallTarget(GetParam().entry, context), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Names, InstallTargetTest,
    testing::Values(TargetCase{"ProgramFolder", u"vek"_s, u"/p/vek"_s},
                    TargetCase{"ProgramSubFolderKeepsCase", u"Data\\Maps\\A.bin"_s, u"/p/Data/Maps/A.bin"_s},
                    TargetCase{"CommonFilesLowerCase", u"Common Files\\X\\Y.dll"_s, u"/c/x/y.dll"_s},
                    TargetCase{"CommonFilesAnywhere", u"Shared\\COMMON FILES\\z.dll"_s, u"/c/z.dll"_s},
                    TargetCase{"CommonFilesWithoutSeparator", u"Common FilesZ.dll"_s, u"/c/z.dll"_s},
                    TargetCase{"CommonFilesBeforeSystem32", u"Common Files\\System32\\k.dll"_s,
                               u"/c/system32/k.dll"_s},
                    TargetCase{"System32KeepsTheWholeName", u"System32\\K.dll"_s, u"/s/System32/K.dll"_s},
                    TargetCase{"NothingAfterCommonFiles", u"Common Files\\"_s, QString()},
                    TargetCase{"ClimbAfterCommonFiles", u"xcommon files..\\evil.dll"_s, QString()}),
    [](const auto& info) { return info.param.name; });

}  // namespace
