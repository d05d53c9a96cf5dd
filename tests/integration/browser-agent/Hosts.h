#pragma once

#include "MyCefView.h"
#include "platform/x11/MessageTarget.h"

#include <QWidget>

// The windows that host the agent's browsers, each standing in for a launcher window.

// Any window that receives messages: prints "msg <msg> <w> <l>" for each, and for a hand-over
// from the login page's client "handover <msg> <buffer> <text>", taking the text out as the
// login window does (navigation, popup or external names the buffer).
class MessageWindow : public QWidget, public MessageTarget {
public:
    // Its X window is made at once, at `geometry`, so others can find and measure it even while
    // it stays hidden.
    MessageWindow(const QString& title, const QRect& geometry);
    qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) override;
};

// The game page's view with each delegate call printed ("BrowserCreated <id>", "BrowserClosing
// <id>", "BrowserClosed <id>", "FullscreenChanged 0|1") after the view has acted on it.
class RecordingView : public MyCefView {
public:
    RecordingView(QWidget* parent, const QString& gameAddress) : MyCefView(parent, gameAddress) {}

    // ClientHandler::Delegate methods:
    void BrowserCreated(CefRefPtr<CefBrowser> browser) override;
    void BrowserClosing(CefRefPtr<CefBrowser> browser) override;
    void BrowserClosed(CefRefPtr<CefBrowser> browser) override;
    void FullscreenChanged(bool fullscreen) override;
};
