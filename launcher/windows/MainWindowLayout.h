#pragma once

#include <QList>
#include <QRect>
#include <QString>

// What the main window's caption bar holds and where, free of any window so it can be
// checked on its own.

// The caption controls by id: hide/restore 1001, sound 1002, system menu 1003, home page
// 1026, forum 1027, the add-account link 1005 and the two feed links 1028 and 1029.
struct CaptionControlPlace {
    int id;
    QRect rect;
};

// Their places for a client width; the feed links only when shown, each as wide as its
// measured text plus 20.
QList<CaptionControlPlace> CaptionControlPlaces(int clientWidth, bool buttonLinkShown, int buttonTextWidth,
                                                bool tipsLinkShown, int tipsTextWidth);

// One line of a pop-up menu: an id and its text, or a separator.
struct MenuItem {
    int id;
    QString text;
    bool separator = false;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The "系统" button's menu, its boss-key item naming the key ("F10" by default).
QList<MenuItem> SystemMenuItems(const QString& bossKeyText);
// The notification-area icon's menu: the same without the version line, and with "退出".
QList<MenuItem> TrayMenuItems(const QString& bossKeyText);
