#pragma once

#include "platform/WindowHandle.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QSystemTrayIcon;

// The window's icon in the desktop's notification area. Its clicks reach the window as
// `callbackMessage` posted with the icon's id in wParam and WM_LBUTTONUP or WM_RBUTTONUP in
// lParam. A desktop without a notification area simply shows nothing.
class NotificationIcon : public QObject {
    Q_OBJECT
public:
    static constexpr quint64 kIconId = 1;

    NotificationIcon();
    ~NotificationIcon() override;

    void Add(WindowHandle window, quint32 callbackMessage, const QIcon& icon, const QString& tip);
    void Delete();
    bool isAdded() const { return m_icon != nullptr; }
    QString tip() const;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
