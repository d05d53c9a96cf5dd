/*
 * Tests where the main window's caption controls go. CaptionControlPlaces gives a fixed table
 * anchored to the right edge. CaptionControlsBesideStrip fits the same controls beside a strip of
 * tabs, leaving out or shortening controls when room runs short. The parameterised fixture checks
 * the fitted places against the strip, against each other, against the fixed table and against an
 * order of giving way; a second suite pins exact link places for a few rows. The last test checks
 * the system and tray menu items built around a hotkey's text.
 */
#include "Hotkey.h"
#include "MainWindowLayout.h"
#include "TabStrip.h"

#include <QMap>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// Keys the places by control id so that comparisons ignore list order; a repeated id keeps its
// last rect.
QMap<int, QRect> byId(const QList<CaptionControlPlace>& places) {
    QMap<int, QRect> map;
    for (const CaptionControlPlace& place : places) {
        map.insert(place.id, place.rect);
    }
    return map;
}

// width is the window width; the shown flags and widths describe the two feed links' texts.
struct LayoutCase {
    const char* name;
    int width;
    bool buttonShown;
    int buttonWidth;
    bool tipsShown;
    int tipsWidth;
    QMap<int, QRect> expected;
};

void PrintTo(const LayoutCase& row, std::ostream* out) {
    *out << row.name;
}

class CaptionLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(CaptionLayout, PlacesControlsFromTheRightEdge) {
    const LayoutCase& row = GetParam();
    EXPECT_EQ(
        byId(CaptionControlPlaces(row.width, row.buttonShown, row.buttonWidth, row.tipsShown, row.tipsWidth)),
        row.expected);
}

// Button 1001 starts 114 pixels left of the width, and each next control abuts the previous one on
// its left. The add-account link ends 8 pixels before 1026. Feed link rects are 20 wider than
// their text widths (60 gives 80, 90 gives 110), and a feed link is left out when its flag is
// false.
INSTANTIATE_TEST_SUITE_P(Widths, CaptionLayout,
                         testing::Values(LayoutCase{"NarrowWithoutFeeds",
                                                    800,
                                                    false,
                                                    60,
                                                    false,
                                                    90,
                                                    {{1001, {686, 0, 27, 27}},
                                                     {1002, {659, 0, 27, 27}},
                                                     {1003, {615, 0, 44, 28}},
                                                     {1027, {571, 0, 44, 28}},
                                                     {1026, {527, 0, 44, 28}},
                                                     {1005, {427, 7, 92, 16}}}},
                                         LayoutCase{"WideWithBothFeeds",
                                                    1920,
                                                    true,
                                                    60,
                                                    true,
                                                    90,
                                                    {{1001, {1806, 0, 27, 27}},
                                                     {1002, {1779, 0, 27, 27}},
                                                     {1003, {1735, 0, 44, 28}},
                                                     {1027, {1691, 0, 44, 28}},
                                                     {1026, {1647, 0, 44, 28}},
                                                     {1005, {1547, 7, 92, 16}},
                                                     {1028, {1459, 7, 80, 16}},
                                                     {1029, {1337, 7, 110, 16}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The caption beside a strip of tabs, with measures as the skin's 12-pixel CJK font gives them:
// the title "Vektra" 39 pixels wide, "登录其他账号" six 12-pixel characters after its 16-pixel icon
// and the icon's margins.
constexpr int kTitleOffset = 39 - 80;
// 94 is the width the fitted layout gives link 1005 in the pinned rows below.
constexpr int kAddAccountWidth = 16 + 6 + 6 * 12;

// One pair of feed link texts. Each text has a width, used by the fixed table, and a whole and a
// shortest width, used by the fitted layout.
struct FeedTexts {
    const char* name;
    int buttonTextWidth;
    CaptionLinkWidths buttonLink;
    int tipsTextWidth;
    CaptionLinkWidths tipsLink;
};

// Four characters each; or forty characters beside a 16-pixel image and sixty plain ones, both
// kept to two characters and an ellipsis at the shortest.
const FeedTexts kShortFeeds{"ShortFeeds", 48, {48, 36}, 48, {48, 36}};
// The long button link measures 502 whole and 58 at its shortest because its 16-pixel image adds
// 22 to each; the tips link has no image.
const FeedTexts kLongFeeds{"LongFeeds", 480, {22 + 480, 22 + 36}, 720, {720, 36}};

// Turns one feed pair into the caption contents the layout reads, with both feed links shown.
CaptionContents contentsOf(const FeedTexts& feeds) {
    CaptionContents contents;
    contents.addAccountWidth = kAddAccountWidth;
    contents.buttonLinkShown = true;
    contents.buttonTextWidth = feeds.buttonTextWidth;
    contents.buttonLink = feeds.buttonLink;
    contents.tipsLinkShown = true;
    contents.tipsTextWidth = feeds.tipsTextWidth;
    contents.tipsLink = feeds.tipsLink;
    return contents;
}

// Buttons report 0, so a button only ever counts as cut when it is missing.
int wholeWidthOf(int id, const CaptionContents& contents) {
    switch (id) {
        case 1005:
            return contents.addAccountWidth;
        case 1028:
            return contents.buttonLink.whole;
        case 1029:
            return contents.tipsLink.whole;
        default:
            return 0;
    }
}

// Every tab of the strip, close boxes and captions included.
QRect stripOf(int tabCount) {
    // QRect::united spans from the first tab to the last; controls must start after its right
    // edge.
    return TabRect(kTitleOffset, 0).united(TabRect(kTitleOffset, tabCount - 1));
}

using StripCase = std::tuple<int, int, FeedTexts>;

// Parameters are window width, tab count and feed texts; places() runs the fitted layout with the
// file's title offset.
class CaptionBesideStrip : public testing::TestWithParam<StripCase> {
protected:
    int width() const { return std::get<0>(GetParam()); }
    int tabs() const { return std::get<1>(GetParam()); }
    CaptionContents contents() const { return contentsOf(std::get<2>(GetParam())); }
    QMap<int, QRect> places() const {
        return byId(CaptionControlsBesideStrip(width(), kTitleOffset, tabs(), contents()));
    }
};

TEST_P(CaptionBesideStrip, NoControlTouchesTheStripOrAnotherControl) {
    const QMap<int, QRect> placed = places();
    const QRect strip = stripOf(tabs());
    for (auto control = placed.begin(); control != placed.end(); ++control) {
        EXPECT_GT(control->left(), strip.right()) << "control " << control.key() << " on the strip";
        // Starting other after control checks each unordered pair once.
        for (auto other = std::next(control); other != placed.end(); ++other) {
            EXPECT_FALSE(control->intersects(*other)) << control.key() << " and " << other.key();
        }
    }
}

// A feed link may be shortened to its shortest width, or to its whole width if that is smaller,
// but never below that. The add-account link is never narrower than its text.
TEST_P(CaptionBesideStrip, LinksShowTheirWholeTextOrAFeedLinkItsShortenedText) {
    const CaptionContents measures = contents();
    const QMap<int, QRect> placed = places();
    for (const auto& [id, rect] : placed.asKeyValueRange()) {
        if (id == 1005) {
            EXPECT_GE(rect.width(), measures.addAccountWidth) << "the add-account link is never cut";
        } else if (id == 1028 || id == 1029) {
            const CaptionLinkWidths& link = id == 1028 ? measures.buttonLink : measures.tipsLink;
            EXPECT_GE(rect.width(), std::min(link.whole, link.shortest)) << "link " << id << " cut mid-glyph";
        }
    }
}

// The tips link gives way first, then the button link, then the add-account link, then the
// buttons from the strip's side: whatever is left out or shortened, everything on its left is
// left out.
TEST_P(CaptionBesideStrip, GivesWayFromTheStripInwards) {
    // Index 0 gives way first; each later id gives way only after every earlier one.
    const QList<int> inwards{1029, 1028, 1005, 1026, 1027, 1003, 1002, 1001};
    const CaptionContents measures = contents();
    const QMap<int, QRect> placed = places();
    for (qsizetype i = 0; i < inwards.size(); ++i) {
        const int id = inwards[i];
        // A control counts as cut when it is absent or narrower than its whole width; buttons
        // count only when absent.
        const bool cut = !placed.contains(id) || placed[id].width() < wholeWidthOf(id, measures);
        if (!cut) {
            continue;
        }
        // For example, if 1028 is cut, 1029 must be absent.
        for (qsizetype outer = 0; outer < i; ++outer) {
            EXPECT_FALSE(placed.contains(inwards[outer]))
                << inwards[outer] << " shown while " << id << " gave way";
        }
    }
}

// What fits stays where the right-anchored layout has it: the buttons exactly so, the
// add-account link ending where the dialog it opens hangs from.
TEST_P(CaptionBesideStrip, KeepsTheFixedPlacesOfWhatFits) {
    const CaptionContents measures = contents();
    // The table is built with both feed links shown at their text widths, matching what contents()
    // holds.
    const QMap<int, QRect> table =
        byId(CaptionControlPlaces(width(), true, measures.buttonTextWidth, true, measures.tipsTextWidth));
    const QMap<int, QRect> placed = places();
    for (const auto& [id, rect] : placed.asKeyValueRange()) {
        if (id == 1005) {
            // Only the right edge is compared. At width 1200 the table puts 1005 at 827 with width
            // 92, and the fitted layout puts it at 825 with width 94; both end at 918.
            EXPECT_EQ(rect.right(), table[1005].right());
        } else if (id != 1028 && id != 1029) {
            EXPECT_EQ(rect, table[id]) << "control " << id;
        }
    }
}

// Three widths, three tab counts and two feed pairs give 18 instances, named like
// Width719Tabs1ShortFeeds.
INSTANTIATE_TEST_SUITE_P(WidthsTabsAndFeeds, CaptionBesideStrip,
                         testing::Combine(testing::Values(719, 1200, 1920), testing::Values(1, 2, 3),
                                          testing::Values(kShortFeeds, kLongFeeds)),
                         [](const testing::TestParamInfo<StripCase>& info) {
                             return "Width" + std::to_string(std::get<0>(info.param)) + "Tabs" +
                                    std::to_string(std::get<1>(info.param)) + std::get<2>(info.param).name;
                         });

// The places themselves where the feed links had lain on the tabs: at the restored width with
// three tabs, at the smallest width one tab allows, and where everything has room.
struct PinnedCase {
    const char* name;
    int width;
    int tabs;
    FeedTexts feeds;
    // Holds only ids 1005, 1028 and 1029; an id missing from the map means that link was left out.
    QMap<int, QRect> links;
};

void PrintTo(const PinnedCase& row, std::ostream* out) {
    *out << row.name;
}

class CaptionLinksPinned : public testing::TestWithParam<PinnedCase> {};

TEST_P(CaptionLinksPinned, PlacesTheLinks) {
    // With three tabs the strip ends at 646, so links may start at 654. At width 1920 with long
    // feeds, the button link keeps its whole 502 pixels from 1035, and the tips link is shortened
    // to 369 so that it starts at 654.
    const PinnedCase& row = GetParam();
    QMap<int, QRect> links =
        byId(CaptionControlsBesideStrip(row.width, kTitleOffset, row.tabs, contentsOf(row.feeds)));
    // The buttons' places are checked against the fixed table by KeepsTheFixedPlacesOfWhatFits, so
    // only the links are pinned here.
    for (int id : {1001, 1002, 1003, 1026, 1027}) {
        links.remove(id);
    }
    // At width 1200 with three tabs and long feeds, the button link runs from 654 to 816 (163
    // wide) before the add-account link at 825, and the tips link is left out.
    EXPECT_EQ(links, row.links);
}

// The strip ends at 79 + 189 per tab; controls keep 8 pixels clear of it.
INSTANTIATE_TEST_SUITE_P(
    Rows, CaptionLinksPinned,
    testing::Values(
        PinnedCase{"RestoredWidthThreeTabsLongFeeds",
                   1200,
                   3,
                   kLongFeeds,
                   {{1005, {825, 7, 94, 16}}, {1028, {654, 7, 163, 16}}}},
        PinnedCase{"RestoredWidthThreeTabsShortFeeds",
                   1200,
                   3,
                   kShortFeeds,
                   {{1005, {825, 7, 94, 16}}, {1028, {749, 7, 68, 16}}, {1029, {669, 7, 68, 16}}}},
        PinnedCase{"SmallestWidthOneTabLongFeeds",
                   719,
                   1,
                   kLongFeeds,
                   {{1005, {344, 7, 94, 16}}, {1028, {276, 7, 60, 16}}}},
        PinnedCase{"SmallestWidthOneTabShortFeeds",
                   719,
                   1,
                   kShortFeeds,
                   {{1005, {344, 7, 94, 16}}, {1028, {276, 7, 60, 16}}}},
        PinnedCase{"WideThreeTabsLongFeeds",
                   1920,
                   3,
                   kLongFeeds,
                   {{1005, {1545, 7, 94, 16}}, {1028, {1035, 7, 502, 16}}, {1029, {654, 7, 369, 16}}}},
        PinnedCase{"NoRoomForAnything", 719, 3, kShortFeeds, {}}),
    [](const testing::TestParamInfo<PinnedCase>& info) { return std::string(info.param.name); });

// With both feeds hidden, even a 1920-wide window with one tab shows neither feed link, while the
// add-account link stays.
TEST(CaptionFeedLinks, HiddenByTheirFeedsStayHidden) {
    CaptionContents contents = contentsOf(kShortFeeds);
    contents.buttonLinkShown = false;
    contents.tipsLinkShown = false;
    const QMap<int, QRect> placed = byId(CaptionControlsBesideStrip(1920, kTitleOffset, 1, contents));
    EXPECT_FALSE(placed.contains(1028));
    EXPECT_FALSE(placed.contains(1029));
    EXPECT_TRUE(placed.contains(1005));
}

// Separators are entries with id 0, empty text and the flag set. The system menu ends with an item
// of id -1 and the tray menu with id 6. Item 2's text embeds the given hotkey text in parentheses.
TEST(Menus, SystemAndTrayItemsWithTheBossKeyText) {
    const QString boss = HotkeyText({0, 121});
    const QList<MenuItem> system = SystemMenuItems(boss);
    const QList<MenuItem> expectedSystem{{1, "刷新 (F5)"}, {2, "隐藏/恢复(F10)"}, {3, "清除缓存"},
                                         {0, {}, true},    {5, "设置..."},        {-1, "版本号: 3.0.1.3"}};
    EXPECT_EQ(system, expectedSystem);

    // The tray item takes HotkeyText's two-blank separators verbatim.
    const QList<MenuItem> tray = TrayMenuItems(HotkeyText({2, 81}));
    const QList<MenuItem> expectedTray{{1, "刷新 (F5)"}, {2, "隐藏/恢复(Ctrl  +  Q)"},
                                       {3, "清除缓存"},  {0, {}, true},
                                       {5, "设置..."},   {6, "退出"}};
    EXPECT_EQ(tray, expectedTray);
}

}  // namespace
