#pragma once

#include "CBrowserHandler.h"
#include "CQQLogin.h"
#include "PageCommand.h"
#include "platform/x11/MessageTarget.h"

#include <QDialog>
#include <QIcon>

#include <functional>
#include <memory>

// What the login window asks of the rest of the launcher; an empty service is skipped.
struct LoginWindowServices {
    std::function<bool(const QString& address)> openInDefaultBrowser;
    // Starts clearing the game's cached data on a worker thread and returns at once.
    std::function<void()> startCacheClearing;
};

// The visible login window (dialog 167): the publisher's login page in a browser filling the
// window. The page tells the launcher what the player chose through "app:" addresses, which
// its browser's client hands over; an external-account login opens the launcher's own pop-up.
class CLoginWnd : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    CLoginWnd(QWidget* background, LoginWindowServices services);
    ~CLoginWnd() override;

    // Sizes, places and shows the window with its browser on the login address.
    bool OnInitDialog();
    qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) override;
    // The caption's close button: the login is abandoned.
    void OnCancel();

    QIcon m_hIcon;
    std::unique_ptr<CQQLogin> m_externalLogin;
    CefRefPtr<CBrowserHandler> m_browserHandler;

signals:
    // The login background dialog ends with this result (IDOK: the account was accepted).
    void loginEnded(int result);

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void runPageCommand(const QString& address);
    void loadGame(const PageCommand& command);
    void openExternalLogin(const QString& address);

    LoginWindowServices m_services;
};

// Both login windows: a 1102 × 662 client area, fixed, centred in the work area.
void SizeAndCentreLoginWindow(QWidget& window);
