#pragma once

#include "platform/WindowHandle.h"

#include <QObject>
#include <QSet>

// Tells when watched windows, of any process, are destroyed. Ids are recycled, so watching,
// not polling IsWindow, is how a vanished window is noticed. Works on this process's own
// windows too, such as one attached to a window whose process died. GUI thread.
class WindowWatcher : public QObject {
    Q_OBJECT

public:
    explicit WindowWatcher(QObject* parent = nullptr);
    ~WindowWatcher() override;

    // False when the window does not exist.
    bool watch(WindowHandle window);

signals:
    // Queued after the window went; each watch reports once.
    void destroyed(WindowHandle window);

private:
    static void windowDestroyed(WindowHandle window);

    QSet<WindowHandle> m_windows;
};
