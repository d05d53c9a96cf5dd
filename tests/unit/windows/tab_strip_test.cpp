/*
 * Checks the geometry and state helpers behind a row of tabs against hand-computed tables. It
 * covers the tab, close-box and caption rectangles, which tab and close box a point hits, how a
 * caption is shortened, which tab is selected after a close, the main window's minimum size, and
 * how the hover state follows the mouse. Each check is a parameterised suite whose rows carry a
 * name that RowName turns into the test's suffix. The PrintTo overloads make failing comparisons
 * print rectangles and hover states as numbers.
 */
#include "TabStrip.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Readable failures: the rectangles here are worth seeing as numbers.
void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "(" << rect.left() << "," << rect.top() << ")-(" << rect.right() << "," << rect.bottom() << ")";
}

// Prints all three hover fields, so a failing hover row shows whether the tab, the close state or
// the tip differed.
void PrintTo(const TabHoverState& state, std::ostream* out) {
    *out << "{tab " << state.m_hoverTab << ", close " << state.m_closeState << ", tip " << state.m_tipActive
         << "}";
}

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kOffset = 40;  // a title 120 pixels wide
constexpr int kTabs = 3;

template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
    // gtest uses this as the instance suffix, so each row's name must be unique within its suite
    // and made only of letters, digits and underscores.
    return info.param.name;
}

// Corners are inclusive, the way QRect reports them: a Windows right/bottom minus one.
struct RectsRow {
    std::string name;
    int titleOffset;
    int tab;
    QRect tab_rect;
    QRect close_box;
    QRect caption;
};

class TabStripRects : public testing::TestWithParam<RectsRow> {};

// The rows fit a tab 189 pixels wide whose left edge is 120 + titleOffset + 189 × tab. Offset 40
// with tab 0 gives 160, and offset -20 with tab 2 gives 100 + 378 = 478. The close box is the
// tab's top-right 13 × 13 pixels. The caption runs from 16 pixels in to the column before the
// close box, over rows 8 to 21.
TEST_P(TabStripRects, CoverTheSamePixelsAsTheWindowsRects) {
    const RectsRow& row = GetParam();
    EXPECT_EQ(TabRect(row.titleOffset, row.tab), row.tab_rect);
    EXPECT_EQ(CloseBoxRect(row.titleOffset, row.tab), row.close_box);
    EXPECT_EQ(CaptionRect(row.titleOffset, row.tab), row.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TabStripRects,
    testing::Values(RectsRow{"FirstTab", kOffset, 0, QRect(QPoint(160, 3), QPoint(348, 24)),
                             QRect(QPoint(336, 3), QPoint(348, 15)), QRect(QPoint(176, 8), QPoint(335, 21))},
                    RectsRow{"ThirdTabShortTitle", -20, 2, QRect(QPoint(478, 3), QPoint(666, 24)),
                             QRect(QPoint(654, 3), QPoint(666, 15)), QRect(QPoint(494, 8), QPoint(653, 21))}),
    RowName<RectsRow>);

struct HitRow {
    std::string name;
    int tabCount;
    QPoint point;
    int tab;
    bool closeBox;
};

class TabStripHit : public testing::TestWithParam<HitRow> {};

TEST_P(TabStripHit, FindsTheTabAndItsCloseBox) {
    const HitRow& row = GetParam();
    const int tab = TabAt(kOffset, row.tabCount, row.point);
    EXPECT_EQ(tab, row.tab);
    // InCloseBox is asked only when a tab was found, so every row whose tab is -1 must expect
    // false.
    EXPECT_EQ(tab >= 0 && InCloseBox(kOffset, tab, row.point), row.closeBox);
}

// With three tabs at offset 40, the rows fix the hit area as columns 161 to 726 and rows 3 to 24.
// Column 160 reports no tab even though it lies inside TabRect of tab 0. The third close box spans
// columns 714 to 726 and rows 3 to 15.
INSTANTIATE_TEST_SUITE_P(Rows, TabStripHit,
                         testing::Values(HitRow{"StripLeftEdgeIsNoTab", kTabs, {160, 10}, -1, false},
                                         HitRow{"FirstTabLeftColumn", kTabs, {161, 10}, 0, false},
                                         HitRow{"FirstTabLastColumnTopRow", kTabs, {348, 3}, 0, true},
                                         HitRow{"SecondTabFirstColumn", kTabs, {349, 10}, 1, false},
                                         HitRow{"ThirdTabBottomRow", kTabs, {600, 24}, 2, false},
                                         HitRow{"BelowStrip", kTabs, {600, 25}, -1, false},
                                         HitRow{"AboveStrip", kTabs, {600, 2}, -1, false},
                                         HitRow{"ThirdCloseBoxLastRow", kTabs, {720, 15}, 2, true},
                                         HitRow{"UnderThirdCloseBox", kTabs, {720, 16}, 2, false},
                                         HitRow{"LeftOfThirdCloseBox", kTabs, {713, 10}, 2, false},
                                         HitRow{"StripLastColumn", kTabs, {726, 10}, 2, true},
                                         HitRow{"StripRightEdge", kTabs, {727, 10}, -1, false},
                                         HitRow{"PastTheOnlyTab", 1, {400, 10}, -1, false},
                                         HitRow{"NoTabs", 0, {200, 10}, -1, false}),
                         RowName<HitRow>);

struct CaptionRow {
    std::string name;
    QString caption;
    int measuredWidth;
    QString shown;
};

class ShownCaptionRows : public testing::TestWithParam<CaptionRow> {};

TEST_P(ShownCaptionRows, CutsOnlyWhatDoesNotFit) {
    const CaptionRow& row = GetParam();
    EXPECT_EQ(ShownCaption(row.caption, row.measuredWidth), row.shown);
}

// Dots are added only when measuredWidth exceeds 160. The over-wide rows then keep at most the
// first 18 characters, as "server-seven-alice" does from a 27-character caption, while a
// 10-character caption is kept whole with the dots appended.
INSTANTIATE_TEST_SUITE_P(Rows, ShownCaptionRows,
                         testing::Values(CaptionRow{"Narrow", u"s1-alice"_s, 48, u"s1-alice"_s},
                                         CaptionRow{"ExactlyTheSlot", u"server-seven-alice-the-long"_s, 160,
                                                    u"server-seven-alice-the-long"_s},
                                         CaptionRow{"OnePixelOver", u"server-seven-alice-the-long"_s, 161,
                                                    u"server-seven-alice..."_s},
                                         CaptionRow{"WideButShort", u"WWWWWWWW-W"_s, 170, u"WWWWWWWW-W..."_s},
                                         CaptionRow{"Chinese", u"电信一区-玩家名字很长很长很长很长很长的"_s,
                                                    240, u"电信一区-玩家名字很长很长很长很长很..."_s}),
                         RowName<CaptionRow>);

struct ClosingRow {
    std::string name;
    int closed;
    int newCount;
    int next;
};

class TabAfterClosingRows : public testing::TestWithParam<ClosingRow> {};

TEST_P(TabAfterClosingRows, StaysInPlaceOrFallsBackToTheLast) {
    const ClosingRow& row = GetParam();
    EXPECT_EQ(TabAfterClosing(row.closed, row.newCount), row.next);
}

// The rows fit min(closed, newCount − 1): closing index 2 of three leaves two tabs, so the
// selection falls back to 1, while closing index 1 of three stays on 1.
INSTANTIATE_TEST_SUITE_P(Rows, TabAfterClosingRows,
                         testing::Values(ClosingRow{"FirstOfThree", 0, 2, 0},
                                         ClosingRow{"MiddleOfThree", 1, 2, 1},
                                         ClosingRow{"LastOfThree", 2, 2, 1}, ClosingRow{"LastOfTwo", 1, 1, 0},
                                         ClosingRow{"FirstOfTwo", 0, 1, 0}),
                         RowName<ClosingRow>);

struct MinimumRow {
    std::string name;
    int titleOffset;
    int tabCount;
    QSize minimum;
};

class MinimumSizeRows : public testing::TestWithParam<MinimumRow> {};

TEST_P(MinimumSizeRows, KeepsRoomPastTheStrip) {
    const MinimumRow& row = GetParam();
    EXPECT_EQ(MinimumMainWindowSize(row.titleOffset, row.tabCount), row.minimum);
}

// Each width is the strip's right end, 120 + titleOffset + 189 × tabCount, plus 451; offset 40
// with three tabs gives 727 + 451 = 1178. The height is 260 whenever a tab exists, and both are 0
// with none.
INSTANTIATE_TEST_SUITE_P(Rows, MinimumSizeRows,
                         testing::Values(MinimumRow{"NoTabsNoLimit", kOffset, 0, QSize(0, 0)},
                                         MinimumRow{"OneTab", kOffset, 1, QSize(800, 260)},
                                         MinimumRow{"ThreeTabs", kOffset, 3, QSize(1178, 260)},
                                         MinimumRow{"ShortTitleTwoTabs", -20, 2, QSize(929, 260)}),
                         RowName<MinimumRow>);

struct HoverRow {
    std::string name;
    TabHoverState old;
    QPoint point;
    bool leftButtonDown;
    TabHoverState next;
    // Compared as an ordered list: when the hover moves between tabs, the old tab's rectangle
    // comes before the new one's.
    QList<QRect> invalidate;
    bool setTipText;
};

class HoverRows : public testing::TestWithParam<HoverRow> {};

TEST_P(HoverRows, MovesTheHoverAndRepaintsWhatChanged) {
    const HoverRow& row = GetParam();
    // Every hover row uses offset 40 and three tabs, so its points read against the rectangles
    // checked above.
    const TabHoverStep step = MoveOverTabStrip(row.old, row.point, kOffset, kTabs, row.leftButtonDown);
    EXPECT_EQ(step.state, row.next);
    EXPECT_EQ(step.invalidate, row.invalidate);
    EXPECT_EQ(step.setTipText, row.setTipText);
}

// A value-initialised state, used both as the state before the mouse enters and as the one
// expected after it leaves.
const TabHoverState kNothing{};

// A pressed left button sets close state 2 instead of 1. Moving from one tab's body to another's
// leaves the tip off, sets no text and repaints both tabs.
INSTANTIATE_TEST_SUITE_P(
    Rows, HoverRows,
    testing::Values(
        HoverRow{"EnterFirstTab", kNothing, {200, 10}, false, {0, 0, true}, {TabRect(kOffset, 0)}, true},
        HoverRow{"MoveWithinTab", {0, 0, true}, {250, 12}, false, {0, 0, true}, {}, false},
        HoverRow{
            "OntoCloseBox", {0, 0, true}, {340, 10}, false, {0, 1, false}, {CloseBoxRect(kOffset, 0)}, false},
        HoverRow{"OntoCloseBoxButtonDown",
                 {0, 0, true},
                 {340, 10},
                 true,
                 {0, 2, false},
                 {CloseBoxRect(kOffset, 0)},
                 false},
        // The tooltip is switched on and off again on every move inside the close box.
        HoverRow{"WithinCloseBox", {0, 1, false}, {341, 11}, false, {0, 1, false}, {}, true},
        HoverRow{"CloseBoxToRowBelow",
                 {0, 1, false},
                 {340, 16},
                 false,
                 {0, 0, true},
                 {CloseBoxRect(kOffset, 0)},
                 true},
        HoverRow{"ToSecondTab",
                 {0, 0, true},
                 {400, 10},
                 false,
                 {1, 0, false},
                 {TabRect(kOffset, 0), TabRect(kOffset, 1)},
                 false},
        HoverRow{"CloseBoxToThirdCloseBox",
                 {0, 1, false},
                 {720, 10},
                 false,
                 {2, 1, false},
                 {TabRect(kOffset, 0), TabRect(kOffset, 2)},
                 true},
        HoverRow{"LeaveStrip", {1, 0, true}, {400, 30}, false, kNothing, {TabRect(kOffset, 1)}, false},
        HoverRow{"OutsideWithNothingHovered", kNothing, {10, 10}, false, kNothing, {}, false}),
    RowName<HoverRow>);

}  // namespace
