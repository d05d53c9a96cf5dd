#pragma once

#include "CBrowserHandler.h"
#include "CDlgEx.h"
#include "platform/x11/MessageTarget.h"

#include <QString>

// Dialog 157: the launcher's own pop-up for a QQ, Weibo or WeChat login, a skinned window with
// a browser on the external service's authorisation page. When the service's callback page has
// loaded, the pop-up closes itself and brings the login background window forward; the login
// page then sees the login through the cookies all the process's browsers share.
class CQQLogin : public CDlgEx, public MessageTarget {
    Q_OBJECT
public:
    explicit CQQLogin(QWidget* owner);
    ~CQQLogin() override;

    // Before the window is created.
    void SetLoginAddress(const QString& address) { m_url = address; }

    qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) override;
    // Closes the browser and the window; the object stays until its owner deletes it.
    void OnCancel();

    CefRefPtr<CBrowserHandler> m_handler;
    QString m_url;

protected:
    bool OnInitDialog() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
};
