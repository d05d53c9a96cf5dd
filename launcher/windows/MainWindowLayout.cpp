#include "MainWindowLayout.h"

namespace {

MenuItem separator() {
    return {0, {}, true};
}

QList<MenuItem> commonItems(const QString& bossKeyText) {
    return {
        {1, QStringLiteral("刷新 (F5)")}, {2, QStringLiteral("隐藏/恢复(") + bossKeyText + u')'},
        {3, QStringLiteral("清除缓存")},  separator(),
        {5, QStringLiteral("设置...")},
    };
}

}  // namespace

QList<CaptionControlPlace> CaptionControlPlaces(int clientWidth, bool buttonLinkShown, int buttonTextWidth,
                                                bool tipsLinkShown, int tipsTextWidth) {
    const int w = clientWidth;
    QList<CaptionControlPlace> places{
        {1001, QRect(w - 114, 0, 27, 27)}, {1002, QRect(w - 141, 0, 27, 27)},
        {1003, QRect(w - 185, 0, 44, 28)}, {1027, QRect(w - 229, 0, 44, 28)},
        {1026, QRect(w - 273, 0, 44, 28)}, {1005, QRect(w - 373, 7, 92, 16)},
    };
    if (buttonLinkShown) {
        places.append({1028, QRect(w - buttonTextWidth - 401, 7, buttonTextWidth + 20, 16)});
    }
    if (tipsLinkShown) {
        places.append({1029, QRect(w - tipsTextWidth - buttonTextWidth - 433, 7, tipsTextWidth + 20, 16)});
    }
    return places;
}

QList<MenuItem> SystemMenuItems(const QString& bossKeyText) {
    QList<MenuItem> items = commonItems(bossKeyText);
    // The version line is information only: its id selects nothing.
    items.append({-1, QStringLiteral("版本号: 3.0.1.3")});
    return items;
}

QList<MenuItem> TrayMenuItems(const QString& bossKeyText) {
    QList<MenuItem> items = commonItems(bossKeyText);
    items.append({6, QStringLiteral("退出")});
    return items;
}
