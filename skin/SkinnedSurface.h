#pragma once

class QPainter;
class QWidget;

// A window that can paint its whole background on demand, so its transparent controls can
// sit on it without seams. The painter's origin is the window's top-left corner.
class SkinnedSurface {
public:
    virtual ~SkinnedSurface() = default;
    virtual void eraseBackground(QPainter& painter) = 0;
};

// Fills `painter` (in `control`'s own coordinates) with what its parent paints under it.
// A parent that is no skinned surface gives its palette's window colour.
void FillWithParentBackground(const QWidget& control, QPainter& painter);
