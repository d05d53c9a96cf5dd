#pragma once

#include <QString>

// What the button and tips feeds give start-up to hand to the main game window; everything
// starts empty and off.
struct FeedResults {
    QString buttonText;
    QString buttonAddress;
    QString buttonImagePath;
    QString tipsText;
    QString tipsImagePath;
    QString tipsAddress;
    int showButton = 0;
    int showTips = 0;
    int updateFlag = 0;
};
