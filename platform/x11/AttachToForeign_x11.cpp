#include "platform/x11/ForeignWindows.h"

#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowQueries.h"
#include "platform/x11/X11Connection.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Qt takes a window whose parent is foreign for an embedded one: it leaves the input focus to
// the container and never sets it itself, and a window manager keeps giving it to the
// container's top-level. So the window takes it on every press.
class FocusOnPress : public QObject {
public:
    explicit FocusOnPress(QWidget* window) : QObject(window), m_window(HandleOf(window)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            SetFocusWindow(m_window);
        }
        return false;
    }

private:
    WindowHandle m_window;
};

}  // namespace

bool AttachToForeign(QWidget* topLevel, WindowHandle parent, QPoint pos) {
    if (!topLevel || !topLevel->isWindow() || topLevel->isVisible() || !IsWindow(parent)) {
        return false;
    }
    HandleOf(topLevel);
    QWindow* window = topLevel->windowHandle();
    QWindow* container = QWindow::fromWinId(parent);
    // Through Qt rather than a raw reparent: Qt then knows the window is a child and keeps
    // its position parent-relative when the window later resizes or shows itself.
    window->setParent(container);
    // The widget keeps its own idea of where it is and applies it when shown: both must agree,
    // or a show in the same turn of the event loop puts it back at its old place.
    topLevel->move(pos);
    window->setPosition(pos);
    window->installEventFilter(new FocusOnPress(topLevel));
    // The container stands for the other process's window; it goes with the widget.
    QObject::connect(topLevel, &QObject::destroyed, container, &QObject::deleteLater);
    return true;
}

bool SetForeignOwner(QWidget* topLevel, WindowHandle owner) {
    if (!topLevel || !topLevel->isWindow() || !IsWindow(owner)) {
        return false;
    }
    const WindowHandle handle = HandleOf(topLevel);
    QWindow* ownerWindow = QWindow::fromWinId(owner);
    topLevel->windowHandle()->setTransientParent(ownerWindow);
    // Qt writes the owner only when it shows the window; a window never shown, or not yet,
    // is found by its owner all the same.
    if (xcb_connection_t* c = x11::connection()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, handle, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                            1, &owner);
        xcb_flush(c);
    }
    QObject::connect(topLevel, &QObject::destroyed, ownerWindow, &QObject::deleteLater);
    return true;
}
