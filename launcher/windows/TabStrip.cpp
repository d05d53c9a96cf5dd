/*
 * Fixes the tab strip's caption geometry, on which its hit tests, caption shortening and hover
 * tracking rest. MoveOverTabStrip is a pure step: from the previous hover state and a mouse
 * position, it returns the next state, the rectangles to repaint and whether to set the tooltip
 * text, and the caller feeds that state back in on the next move.
 */
#include "TabStrip.h"

#include <algorithm>

namespace {

constexpr int kStripLeft = 120;  // from the title offset to the first tab
constexpr int kTabWidth = 189;
constexpr int kTabTop = 3;
constexpr int kTabHeight = 22;
constexpr int kCloseBoxLeft = 176;  // from the tab's left edge
constexpr int kCloseBoxSize = 13;
constexpr int kCaptionLeft = 16;  // from the tab's left edge
constexpr int kCaptionTop = 8;
constexpr int kCaptionWidth = 160;
constexpr int kCaptionHeight = 14;
constexpr int kShortCaptionLength = 18;
// Room right of the strip's end for the caption buttons and links.
constexpr int kRoomAfterStrip = 451;
constexpr int kMinimumHeight = 260;

int TabLeft(int titleOffset, int tab) {
    // E.g. offset 10, tab 2: 10 + 120 + 378 = 508.
    return titleOffset + kStripLeft + kTabWidth * tab;
}

}  // namespace

QRect TabRect(int titleOffset, int tab) {
    return {TabLeft(titleOffset, tab), kTabTop, kTabWidth, kTabHeight};
}

QRect CloseBoxRect(int titleOffset, int tab) {
    return {TabLeft(titleOffset, tab) + kCloseBoxLeft, kTabTop, kCloseBoxSize, kCloseBoxSize};
}

QRect CaptionRect(int titleOffset, int tab) {
    return {TabLeft(titleOffset, tab) + kCaptionLeft, kCaptionTop, kCaptionWidth, kCaptionHeight};
}

int TabAt(int titleOffset, int tabCount, QPoint point) {
    const int x = point.x() - TabLeft(titleOffset, 0);
    // x > 0 leaves out the strip's first column; x must also stay below 189 × tabCount.
    const bool inStrip =
        point.y() >= kTabTop && point.y() < kTabTop + kTabHeight && x > 0 && x < kTabWidth * tabCount;
    // E.g. x 200 falls in tab 1.
    return inStrip ? x / kTabWidth : -1;
}

bool InCloseBox(int titleOffset, int tab, QPoint point) {
    return CloseBoxRect(titleOffset, tab).contains(point);
}

QString ShownCaption(const QString& caption, int measuredWidth) {
    // Only the pixel width decides; an over-wide caption keeps 18 characters plus "...".
    if (measuredWidth <= kCaptionWidth) {
        return caption;
    }
    return caption.left(kShortCaptionLength) + QStringLiteral("...");
}

int TabAfterClosing(int closed, int newCount) {
    // Gives the closed index if tabs remain there, else the new last tab; closing the only tab
    // gives -1.
    return std::min(closed, newCount - 1);
}

QSize MinimumMainWindowSize(int titleOffset, int tabCount) {
    if (tabCount < 1) {
        return {0, 0};
    }
    // E.g. offset 0 and 2 tabs give a width of 120 + 378 + 451 = 949.
    return {TabLeft(titleOffset, tabCount) + kRoomAfterStrip, kMinimumHeight};
}

TabHoverStep MoveOverTabStrip(const TabHoverState& old, QPoint point, int titleOffset, int tabCount,
                              bool leftButtonDown) {
    TabHoverStep step{old, {}, false};
    TabHoverState& now = step.state;
    const int tab = TabAt(titleOffset, tabCount, point);
    // Leaving the strip repaints the last hovered tab and resets all hover state.
    if (tab < 0) {
        if (old.m_hoverTab >= 0) {
            step.invalidate.append(TabRect(titleOffset, old.m_hoverTab));
        }
        now = TabHoverState{};
        return step;
    }

    // Activating and then, further down, deactivating in the same move is how the tooltip
    // behaved: over the close box it is off, yet its text already follows the tab.
    if (!now.m_tipActive) {
        now.m_tipActive = true;
        step.setTipText = true;
    } else if (tab != old.m_hoverTab) {
        now.m_tipActive = false;
    }
    // 0 outside the close box, 1 hovered, 2 pressed with the left button.
    int closeState = 0;
    if (InCloseBox(titleOffset, tab, point)) {
        now.m_tipActive = false;
        closeState = leftButtonDown ? 2 : 1;
    }

    const bool tabChanged = tab != old.m_hoverTab;
    // No repaint on the same tab with an unchanged close box, though the returned state may still
    // carry tooltip changes.
    if (!tabChanged && closeState == old.m_closeState) {
        return step;
    }
    if (!tabChanged) {
        step.invalidate.append(CloseBoxRect(titleOffset, tab));
    } else if (old.m_hoverTab >= 0) {
        step.invalidate.append(TabRect(titleOffset, old.m_hoverTab));
    }
    now.m_hoverTab = tab;
    now.m_closeState = closeState;
    if (tabChanged) {
        step.invalidate.append(TabRect(titleOffset, tab));
    }
    return step;
}
