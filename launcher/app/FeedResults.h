#pragma once

#include <QString>

// What the button and tips feeds give start-up to hand to the main game window. Texts are
// kept within the sizes the window was laid out for; everything starts empty and off.
struct FeedResults {
    static constexpr int kMaxTextChars = 127;
    static constexpr int kMaxPathChars = 1023;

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
