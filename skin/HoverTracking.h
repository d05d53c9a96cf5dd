#pragma once

#include <QTimer>

class QWidget;

// The system's hover notification as the skinned controls use it: a control counts as
// hovered once the mouse has rested on it for 10 ms, and stops at once when it leaves. It
// keeps the control's own tracking and hover flags, and repaints the control when they change.
class HoverTracking {
public:
    HoverTracking(QWidget& control, int& tracking, int& hover);

    void entered();
    void left();

private:
    QWidget& m_control;
    int& m_tracking;
    int& m_hover;
    QTimer m_delay;
};
