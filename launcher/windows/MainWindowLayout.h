#pragma once

#include <QList>
#include <QRect>
#include <QString>

// What the main window's caption bar holds and where, free of any window so it can be
// checked on its own.

// The caption controls' ids, as the layout places them and the main window binds them.
enum CaptionControlId : int {
    kHideButtonId = 1001,
    kSoundButtonId = 1002,
    kSystemMenuButtonId = 1003,
    kAddAccountLinkId = 1005,
    kHomePageButtonId = 1026,
    kForumButtonId = 1027,
    kButtonFeedLinkId = 1028,
    kTipsFeedLinkId = 1029,
};

struct CaptionControlPlace {
    int id;
    QRect rect;
};

// Their places for a client width; the feed links only when shown, each as wide as its
// measured text plus 20.
QList<CaptionControlPlace> CaptionControlPlaces(int clientWidth, bool buttonLinkShown, int buttonTextWidth,
                                                bool tipsLinkShown, int tipsTextWidth);

// What a caption link needs in the font it is drawn with: the width that shows its whole text
// on one line beside its image, and the narrowest it may be shortened to, its text cut after a
// few characters and ended by an ellipsis (equal to whole for a text too short to cut).
struct CaptionLinkWidths {
    int whole = 0;
    int shortest = 0;
};

// What the caption holds besides its fixed buttons.
struct CaptionContents {
    int addAccountWidth = 0;  // link 1005 showing its whole text
    bool buttonLinkShown = false;
    int buttonTextWidth = 0;  // m_buttonWidth
    CaptionLinkWidths buttonLink;
    bool tipsLinkShown = false;
    int tipsTextWidth = 0;  // m_tipsWidth
    CaptionLinkWidths tipsLink;
};

// The controls to show right of a strip of tabCount tabs, with their places: those of
// CaptionControlPlaces, but never on the strip. Link 1005 gets the width its text needs and the
// feed links move left with it; where room runs short the tips link is shortened, then left out,
// then the button link likewise, and only then does a fixed control drop out, the one nearest the
// strip first. A link placed narrower than its whole width is to be drawn shortened with an
// ellipsis.
QList<CaptionControlPlace> CaptionControlsBesideStrip(int clientWidth, int titleOffset, int tabCount,
                                                      const CaptionContents& contents);

// One line of a pop-up menu: an id and its text, or a separator.
// The system and tray menus' commands; the system menu's version line selects nothing (-1).
enum MenuCommandId : int {
    kRefreshCommand = 1,
    kHideOrRestoreCommand = 2,
    kClearCacheCommand = 3,
    kSettingsCommand = 5,
    kExitCommand = 6,
};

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
