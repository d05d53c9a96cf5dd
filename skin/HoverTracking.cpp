/*
 * Delays the hover flag with a single-shot timer started on entry and stopped on leave, so a pass
 * shorter than the delay never sets it.
 */
#include "HoverTracking.h"

#include <QWidget>

namespace {
constexpr int kHoverDelayMs = 10;
}

HoverTracking::HoverTracking(QWidget& control, int& tracking, int& hover)
    : m_control(control), m_tracking(tracking), m_hover(hover) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(kHoverDelayMs);
    QObject::connect(&m_delay, &QTimer::timeout, &control, [this] {
        m_hover = 1;
        m_control.update();
    });
}

void HoverTracking::entered() {
    // The tracking flag keeps a repeated entry from restarting the timer.
    if (!m_tracking) {
        m_tracking = 1;
        m_delay.start();
    }
}

void HoverTracking::left() {
    m_delay.stop();
    m_tracking = 0;
    m_hover = 0;
    m_control.update();
}
