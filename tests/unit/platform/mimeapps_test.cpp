/*
 * Runs the mimeapps functions against .config/mimeapps.list in a fresh TempHome, which the
 * MimeApps fixture builds for each test. setDefault must write the scheme handler's id into the
 * [Default Applications] section and keep every other line. defaultFor must read the first id
 * back, and removeDefault may only drop an entry that names the given id.
 */
#include "platform/mimeapps.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

const QString kType = QStringLiteral("x-scheme-handler/vekvantor");
const QString kList = QStringLiteral(".config/mimeapps.list");

class MimeApps : public testing::Test {
protected:
    TempHome home;
};

}  // namespace

// Each row starts from its own file content. The entry goes right after the last line of an
// existing Default Applications section, before its blank line, or into a new section added at the
// end. An existing default for the type is replaced in place, and its trailing ';' is dropped.
TEST_F(MimeApps, SettingTheDefaultKeepsEveryOtherLine) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "[Default Applications]\nx-scheme-handler/vekvantor=vekvantor.desktop\n"},
        {"[Added Associations]\ntext/plain=a.desktop;\n",
         "[Added Associations]\ntext/plain=a.desktop;\n[Default Applications]\n"
         "x-scheme-handler/vekvantor=vekvantor.desktop\n"},
        {"[Default Applications]\ntext/html=b.desktop\n\n[Added Associations]\ntext/plain=a.desktop;\n",
         "[Default Applications]\ntext/html=b.desktop\nx-scheme-handler/vekvantor=vekvantor.desktop\n\n"
         "[Added Associations]\ntext/plain=a.desktop;\n"},
        {"[Default Applications]\nx-scheme-handler/vekvantor=other.desktop;\ntext/html=b.desktop\n",
         "[Default Applications]\nx-scheme-handler/vekvantor=vekvantor.desktop\ntext/html=b.desktop\n"},
        // The same key in another section is not the default.
        {"[Added Associations]\nx-scheme-handler/vekvantor=other.desktop;\n",
         "[Added Associations]\nx-scheme-handler/vekvantor=other.desktop;\n[Default Applications]\n"
         "x-scheme-handler/vekvantor=vekvantor.desktop\n"},
    };
    for (const auto& row : cases) {
        home.writeFile(kList, row.before);
        ASSERT_TRUE(mimeapps::setDefault(kType, "vekvantor.desktop"));
        EXPECT_EQ(home.readFile(kList), row.after) << row.before;
        EXPECT_EQ(mimeapps::defaultFor(kType), "vekvantor.desktop");
    }
}

TEST_F(MimeApps, ReadsTheFirstIdOfAListAndNothingWithoutAFile) {
    EXPECT_TRUE(mimeapps::defaultFor(kType).isEmpty());
    // Spaces around '=' are allowed, and only the first id of the ';'-separated list counts.
    home.writeFile(kList, "[Default Applications]\nx-scheme-handler/vekvantor = a.desktop;b.desktop;\n");
    EXPECT_EQ(mimeapps::defaultFor(kType), "a.desktop");
}

TEST_F(MimeApps, RemovingTakesAwayOnlyOurOwnDefault) {
    home.writeFile(kList, "[Default Applications]\nx-scheme-handler/vekvantor=other.desktop\n");
    // Returns true even when the default names another application; that entry is left as it was.
    EXPECT_TRUE(mimeapps::removeDefault(kType, "vekvantor.desktop"));
    EXPECT_EQ(mimeapps::defaultFor(kType), "other.desktop") << "the player's own choice stays";

    ASSERT_TRUE(mimeapps::setDefault(kType, "vekvantor.desktop"));
    EXPECT_TRUE(mimeapps::removeDefault(kType, "vekvantor.desktop"));
    EXPECT_TRUE(mimeapps::defaultFor(kType).isEmpty());
    // The emptied section header stays in the file.
    EXPECT_EQ(home.readFile(kList), "[Default Applications]\n");
}
