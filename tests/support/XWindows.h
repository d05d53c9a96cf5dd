#pragma once

#include <QRect>
#include <QString>

#include <optional>

// Finds and drives top-level windows of other processes on the test's X display, through
// xdotool: what a player's mouse would do, with real input events.
struct XWindow {
    QString id;
    QRect geometry;
};

// The first visible window whose title is exactly `title`, once it is mapped; waits up to
// `timeoutMs`.
std::optional<XWindow> waitForWindow(const QString& title, int timeoutMs = 15000);

// A left click at `point`, relative to the window's top-left corner.
bool clickInWindow(const XWindow& window, QPoint point);
