/*
 * Tests ParseFeedReply, which turns a JSON feed reply into a FeedReply: an accepted flag, two
 * numeric flags, a text, an address and an image address. The parameterized table checks
 * acceptance and how flags are read across reply shapes; the single tests cover string fields,
 * length limits and text passing through a code page.
 */
#include "FeedReply.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// The expected acceptance and flags; every rejected row expects both flags to be 0.
struct ReplyCase {
    const char* name;
    QString reply;
    bool accepted;
    int show;
    int update;
};

void PrintTo(const ReplyCase& row, std::ostream* out) {
    *out << row.name;
}

class FeedFlags : public testing::TestWithParam<ReplyCase> {};

TEST_P(FeedFlags, StatusMustBeTheIntegerOneAndFlagsReadAsNumbers) {
    const ReplyCase& row = GetParam();
    const FeedReply reply = ParseFeedReply(row.reply);
    EXPECT_EQ(reply.accepted, row.accepted);
    EXPECT_EQ(reply.showFlag, row.show);
    EXPECT_EQ(reply.updateFlag, row.update);
}

// Per the rows, status must be the JSON integer 1, and a flag comes from a number or from a
// string's leading digits (" 1x" gives 1, "12" gives 12), while booleans, objects and arrays give
// 0. Comments are allowed, and deep nesting rejects the whole reply, even inside data, while two
// levels pass.
INSTANTIATE_TEST_SUITE_P(
    Replies, FeedFlags,
    testing::Values(
        ReplyCase{"IntegerFlags", R"({"status":1,"data":{"show":1,"update":1}})", true, 1, 1},
        ReplyCase{"StringFlags", R"({"status":1,"data":{"show":"1","update":"1"}})", true, 1, 1},
        ReplyCase{"StringFlagsByTheirLeadingDigits", R"({"status":1,"data":{"show":" 1x","update":"12"}})",
                  true, 1, 12},
        ReplyCase{"ZeroUpdate", R"({"status":1,"data":{"show":0,"update":0}})", true, 0, 0},
        ReplyCase{"MissingFlags", R"({"status":1,"data":{}})", true, 0, 0},
        ReplyCase{"BooleanFlagsCountForNothing", R"({"status":1,"data":{"show":true,"update":true}})", true,
                  0, 0},
        ReplyCase{"ObjectFlagsCountForNothing", R"({"status":1,"data":{"show":{},"update":[1]}})", true, 0,
                  0},
        ReplyCase{"StatusAsString", R"({"status":"1","data":{"show":1,"update":1}})", false, 0, 0},
        ReplyCase{"StatusTwo", R"({"status":2,"data":{"show":1,"update":1}})", false, 0, 0},
        ReplyCase{"NoStatus", R"({"data":{"show":1,"update":1}})", false, 0, 0},
        ReplyCase{"CommentsAllowed", "/* feed */ {\"status\":1, // ok\n\"data\":{\"show\":1}}", true, 1, 0},
        ReplyCase{"DataNotAnObject", R"({"status":1,"data":"show"})", true, 0, 0},
        ReplyCase{"RootNotAnObject", R"([{"status":1}])", false, 0, 0},
        ReplyCase{"NotJson", "<html>502</html>", false, 0, 0}, ReplyCase{"Empty", "", false, 0, 0},
        // Well under the size a feed may have, far deeper than any feed is.
        ReplyCase{"DeeplyNestedArrays", QString(1100, u'['), false, 0, 0},
        ReplyCase{"DeeplyNestedObjects", QString(R"({"a":)").repeated(1100), false, 0, 0},
        ReplyCase{"NestedTooDeepInsideData",
                  R"({"status":1,"data":{"show":1,"more":[[[[[[[[[[[[1]]]]]]]]]]]]}})", false, 0, 0},
        ReplyCase{"ModestNestingInsideData", R"({"status":1,"data":{"show":1,"more":[[1],{"a":[2]}]}})", true,
                  1, 0}));

TEST(FeedReply, TakesStringTextAddressAndImage) {
    const FeedReply reply = ParseFeedReply(
        uR"({"status":1,"data":{"btn":"新服开启","url":"http://h/x?a=1","ico":"http://h/i/b.png","show":1}})"_s);
    ASSERT_TRUE(reply.accepted);
    EXPECT_EQ(reply.text, u"新服开启"_s);
    EXPECT_EQ(reply.address, "http://h/x?a=1");
    EXPECT_EQ(reply.imageAddress, "http://h/i/b.png");
}

TEST(FeedReply, OtherTypesLeaveTheirFieldsEmpty) {
    // Values of other types leave their fields empty, yet the reply stays accepted.
    const FeedReply reply = ParseFeedReply(R"({"status":1,"data":{"btn":5,"url":["x"],"ico":7}})");
    ASSERT_TRUE(reply.accepted);
    EXPECT_TRUE(reply.text.isEmpty());
    EXPECT_TRUE(reply.address.isEmpty());
    EXPECT_TRUE(reply.imageAddress.isEmpty());
}

TEST(FeedReply, OverLongTextIsCutAndOverLongAddressDropped) {
    const QString text(300, u'字');
    const QString address = "http://h/" + QString(1014, u'a');  // 1023 characters
    const FeedReply fits =
        ParseFeedReply(uR"({"status":1,"data":{"btn":"%1","url":"%2"}})"_s.arg(text, address));
    EXPECT_EQ(fits.text, text.left(127));
    EXPECT_EQ(fits.address, address);
    const FeedReply tooLong = ParseFeedReply(uR"({"status":1,"data":{"url":"%1"}})"_s.arg(address + "a"));
    EXPECT_TRUE(tooLong.address.isEmpty());
}

// In the OEM code page these end in the byte 0x5C, a JSON backslash; the reply is UTF-8.
TEST(FeedReply, CharactersWhoseCodePageFormEndsInABackslashSurvive) {
    const FeedReply reply =
        ParseFeedReply(uR"({"status":1,"data":{"btn":"衆乗\u4e2d","url":"http://h/奬.htm","show":1}})"_s);
    ASSERT_TRUE(reply.accepted);
    EXPECT_EQ(reply.text, u"衆乗中"_s);
    EXPECT_EQ(reply.address, u"http://h/奬.htm"_s);
    EXPECT_EQ(reply.showFlag, 1);
}

TEST(FeedReply, TextsPassThroughTheOemCodePage) {
    // GBK has no emoji and no Hangul: they come back as question marks.
    const FeedReply reply = ParseFeedReply(uR"({"status":1,"data":{"btn":"活动🎉한"}})"_s);
    // Each character the code page lacks becomes one question mark, the emoji too, though it takes
    // two UTF-16 units.
    EXPECT_EQ(reply.text, u"活动??"_s);
}

}  // namespace
