#include "Hotkey.h"
#include "MainWindowLayout.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

QMap<int, QRect> byId(const QList<CaptionControlPlace>& places) {
    QMap<int, QRect> map;
    for (const CaptionControlPlace& place : places) {
        map.insert(place.id, place.rect);
    }
    return map;
}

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

TEST(Menus, SystemAndTrayItemsWithTheBossKeyText) {
    const QString boss = HotkeyText({0, 121});
    const QList<MenuItem> system = SystemMenuItems(boss);
    const QList<MenuItem> expectedSystem{{1, "刷新 (F5)"}, {2, "隐藏/恢复(F10)"}, {3, "清除缓存"},
                                         {0, {}, true},    {5, "设置..."},        {-1, "版本号: 3.0.1.3"}};
    EXPECT_EQ(system, expectedSystem);

    const QList<MenuItem> tray = TrayMenuItems(HotkeyText({2, 81}));
    const QList<MenuItem> expectedTray{{1, "刷新 (F5)"}, {2, "隐藏/恢复(Ctrl  +  Q)"},
                                       {3, "清除缓存"},  {0, {}, true},
                                       {5, "设置..."},   {6, "退出"}};
    EXPECT_EQ(tray, expectedTray);
}

}  // namespace
