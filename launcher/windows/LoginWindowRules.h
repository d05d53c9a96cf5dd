#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

// The login windows' geometry and titles, free of any window.

// Both login windows: a 1102 × 662 client area plus the caption and the frame, the frame
// counted as the difference of window and client width rounded down to an even number.
QSize LoginWindowSize(int windowMinusClientWidth, int captionHeight);
// Centred in the work area, measured from the work area's origin as if it were at (0, 0).
QPoint LoginWindowPosition(const QRect& workArea, QSize windowSize);
// The external-account login pop-up's title by its address: QQ, else Weibo, else WeChat.
QString ExternalLoginTitle(QStringView address);

// User account control is on (the machine's "EnableLUA" reads 1): minimising the login window
// then minimises only the login; otherwise the main window goes with it.
bool UserAccountControlOn();
