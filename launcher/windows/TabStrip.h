#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The main window's tab strip, free of any window so the hit tests can be checked on their
// own. Every position is in client coordinates and hangs off titleOffset (m_titleOffset),
// since the strip starts right after the title text. The strip was laid out as Windows
// RECTs, whose right and bottom edges lie outside; the QRects here keep exactly the same
// pixels, so a tab's QRect is 189 × 22 and its right() is one less than the RECT's right.

// The whole tab, its background image included.
QRect TabRect(int titleOffset, int tab);
// The 13 × 13 close box in the tab's top-right corner.
QRect CloseBoxRect(int titleOffset, int tab);
// Where the caption is drawn, single line.
QRect CaptionRect(int titleOffset, int tab);

// The tab under the point, -1 when the point is off the strip. The strip's left edge itself
// belongs to no tab.
int TabAt(int titleOffset, int tabCount, QPoint point);
// Whether the point lies in the close box of the tab. Hovering stops at row 15 and the
// buttons below row 16, which over whole pixels are both the box's own last row, so
// hovering, pressing and releasing share this one test.
bool InCloseBox(int titleOffset, int tab, QPoint point);

// The caption as drawn: a caption measured wider than its 160-pixel slot is cut to its first
// 18 UTF-16 characters and "...", the tooltip carrying it whole.
QString ShownCaption(const QString& caption, int measuredWidth);

// The tab that becomes current once tab closed is gone and newCount tabs are left (at least
// one: the last tab is never closed on its own, it closes the window).
int TabAfterClosing(int closed, int newCount);

// How small the main window may get: past the end of the strip there must stay room for the
// caption buttons and links. Without tabs nothing is enforced: the size is zero, which
// bounds nothing.
QSize MinimumMainWindowSize(int titleOffset, int tabCount);

// What the strip remembers about the mouse between two moves.
struct TabHoverState {
    int m_hoverTab = -1;
    // Close box of the hovered tab: -1 none, 0 normal, 1 hover, 2 pressed; also the frame
    // of the close box image that is drawn.
    int m_closeState = -1;
    bool m_tipActive = false;

    friend bool operator==(const TabHoverState&, const TabHoverState&) = default;
};

// One mouse move (a hit test of the caption area) over the strip.
struct TabHoverStep {
    TabHoverState state;
    // To repaint, in the order they are to be invalidated.
    QList<QRect> invalidate;
    // The tooltip text becomes the full caption of state.m_hoverTab; it is set even when the
    // tooltip then ends inactive, because it was activated on the way.
    bool setTipText = false;
};

// The new hover state after the mouse moved to point. The tooltip is to be left active
// exactly when the returned state says so; leave tracking is the window's own business.
TabHoverStep MoveOverTabStrip(const TabHoverState& old, QPoint point, int titleOffset, int tabCount,
                              bool leftButtonDown);
