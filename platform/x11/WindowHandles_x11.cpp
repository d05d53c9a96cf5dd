#include "platform/x11/WindowHandles.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QWidget>

WindowHandle HandleOf(QWidget* window) {
    return window ? static_cast<WindowHandle>(window->winId()) : 0;
}

QWidget* WidgetOf(WindowHandle handle) {
    return handle ? QWidget::find(handle) : nullptr;
}

void SetWindowClass(QWidget* window, const char* className) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) {
        return;
    }
    // Qt writes WM_CLASS once, when it creates the native window, and never again: the
    // value written here stays.
    const QByteArray value =
        QCoreApplication::applicationName().toLocal8Bit() + '\0' + QByteArray(className) + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, HandleOf(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(value.size()), value.constData());
    xcb_flush(c);
}
