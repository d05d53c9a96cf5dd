#pragma once

#include "WindowAgent.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

// The launcher's game windows as a test sees them from outside.

// The main window: the one window of its class and title on the display, shown or not (it is
// shown only once it has a page). 0 when none came in time.
WindowHandle mainWindowOf(Agent& asker, int timeoutMs = 10000);

// The inset page area of a main window maximised over the whole screen.
QRect pageArea(QSize screen);

// Which button of a skinned message box: the one "确定" of a one-button box, or the first or
// second of two ("是"/"否", or the texts the caller gave).
enum class BoxButton { Only, First, Second };

// Answers a skinned message box titled "Vektra" (any such window of a box's size but those in
// `except`) with one of its buttons. They sit 30 px above the box's bottom, two of them 10 px
// either side of the middle; the click goes 5 px inside. Fails when the box stays after it.
testing::AssertionResult answerMessageBox(const QStringList& except, BoxButton button);

// The X children of a window, bottom to top, with their parent-relative rectangles and
// whether they are mapped (xwininfo's view).
struct ChildWindow {
    WindowHandle id = 0;
    QRect rect;
    bool mapped = false;
};
QList<ChildWindow> childWindowsOf(WindowHandle parent);
