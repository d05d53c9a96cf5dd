#include "MainWindowLayout.h"

#include "ProductVersion.h"
#include "TabStrip.h"

#include <algorithm>

namespace {

// Clear caption between the strip's last tab and the nearest control.
constexpr int kStripGap = 8;

int wholeWidth(int id, const CaptionContents& contents) {
    switch (id) {
        case kAddAccountLinkId:
            return contents.addAccountWidth;
        case kButtonFeedLinkId:
            return contents.buttonLink.whole;
        case kTipsFeedLinkId:
            return contents.tipsLink.whole;
        default:
            return 0;
    }
}

// Only the feed links are ever shortened: "登录其他账号" cut short would no longer say what it does,
// and the buttons have nothing to cut.
int shortestWidth(int id, const CaptionContents& contents) {
    switch (id) {
        case kButtonFeedLinkId:
            return contents.buttonLink.shortest;
        case kTipsFeedLinkId:
            return contents.tipsLink.shortest;
        default:
            return 0;
    }
}

MenuItem separator() {
    return {0, {}, true};
}

QList<MenuItem> commonItems(const QString& bossKeyText) {
    return {
        {kRefreshCommand, QStringLiteral("刷新 (F5)")},
        {kHideOrRestoreCommand, QStringLiteral("隐藏/恢复(") + bossKeyText + u')'},
        {kClearCacheCommand, QStringLiteral("清除缓存")},
        separator(),
        {kSettingsCommand, QStringLiteral("设置...")},
    };
}

}  // namespace

QList<CaptionControlPlace> CaptionControlPlaces(int clientWidth, bool buttonLinkShown, int buttonTextWidth,
                                                bool tipsLinkShown, int tipsTextWidth) {
    const int w = clientWidth;
    QList<CaptionControlPlace> places{
        {kHideButtonId, QRect(w - 114, 0, 27, 27)},       {kSoundButtonId, QRect(w - 141, 0, 27, 27)},
        {kSystemMenuButtonId, QRect(w - 185, 0, 44, 28)}, {kForumButtonId, QRect(w - 229, 0, 44, 28)},
        {kHomePageButtonId, QRect(w - 273, 0, 44, 28)},   {kAddAccountLinkId, QRect(w - 373, 7, 92, 16)},
    };
    if (buttonLinkShown) {
        places.append({kButtonFeedLinkId, QRect(w - buttonTextWidth - 401, 7, buttonTextWidth + 20, 16)});
    }
    if (tipsLinkShown) {
        places.append(
            {kTipsFeedLinkId, QRect(w - tipsTextWidth - buttonTextWidth - 433, 7, tipsTextWidth + 20, 16)});
    }
    return places;
}

QList<CaptionControlPlace> CaptionControlsBesideStrip(int clientWidth, int titleOffset, int tabCount,
                                                      const CaptionContents& contents) {
    QList<CaptionControlPlace> places =
        CaptionControlPlaces(clientWidth, contents.buttonLinkShown, contents.buttonTextWidth,
                             contents.tipsLinkShown, contents.tipsTextWidth);
    std::sort(places.begin(), places.end(), [](const CaptionControlPlace& a, const CaptionControlPlace& b) {
        return a.rect.left() > b.rect.left();
    });
    // From the right edge leftwards: a link whose text needs more than its slot keeps its right
    // edge (the add-account dialog hangs from the add-account link's) and widens to the left, and everything
    // further left moves along, keeping the gaps between them.
    int pushed = 0;
    for (CaptionControlPlace& place : places) {
        place.rect.translate(-pushed, 0);
        const int growth = std::max(0, wholeWidth(place.id, contents) - place.rect.width());
        place.rect.setLeft(place.rect.left() - growth);
        pushed += growth;
    }
    // Room is taken back from the strip's side inwards, so the tips link gives way before the
    // button link: it lies outermost, and cutting it leaves the button link whole where it
    // was. The button link is also the publisher's call to action where the tips link is a
    // passing note, and one link shown whole reads better than two stubs.
    const int left = TabRect(titleOffset, tabCount).left() + kStripGap;
    QList<CaptionControlPlace> fitting;
    for (CaptionControlPlace place : places) {
        if (place.rect.left() < left) {
            const int shortest = shortestWidth(place.id, contents);
            if (shortest <= 0 || place.rect.right() + 1 - left < shortest) {
                continue;
            }
            place.rect.setLeft(left);
        }
        fitting.append(place);
    }
    return fitting;
}

QList<MenuItem> SystemMenuItems(const QString& bossKeyText) {
    QList<MenuItem> items = commonItems(bossKeyText);
    // The version line is information only: its id selects nothing.
    items.append({-1, QStringLiteral("版本号: ") + ProductVersion()});
    return items;
}

QList<MenuItem> TrayMenuItems(const QString& bossKeyText) {
    QList<MenuItem> items = commonItems(bossKeyText);
    items.append({kExitCommand, QStringLiteral("退出")});
    return items;
}
