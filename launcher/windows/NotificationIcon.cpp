#include "NotificationIcon.h"

#include "launcher/messages/MessageTable.h"
#include "platform/x11/WindowMessages.h"

#include <QSystemTrayIcon>

NotificationIcon::NotificationIcon() = default;

NotificationIcon::~NotificationIcon() = default;

void NotificationIcon::Add(WindowHandle window, quint32 callbackMessage, const QIcon& icon,
                           const QString& tip) {
    if (m_icon) {
        return;
    }
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(tip);
    // Desktops report a click as "trigger" and a right click as "context"; the window hears
    // both as the buttons' releases, the moment Windows tells a notification icon of them.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [window, callbackMessage](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    PostMessage(window, callbackMessage, kIconId, WM_LBUTTONUP);
                } else if (reason == QSystemTrayIcon::Context) {
                    PostMessage(window, callbackMessage, kIconId, WM_RBUTTONUP);
                }
            });
    m_icon->show();
}

void NotificationIcon::Delete() {
    m_icon.reset();
}

QString NotificationIcon::tip() const {
    return m_icon ? m_icon->toolTip() : QString();
}
