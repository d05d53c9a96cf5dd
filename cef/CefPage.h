#pragma once

#include "CefBase.h"

#include <QWebEnginePage>

class BrowserImpl;
class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWebEngineFullScreenRequest;

// Internal to cef/: the page of one browser. It turns the engine's signals into the client's
// callbacks and keeps its browser alive while it exists.
class CefPage : public QWebEnginePage {
    Q_OBJECT
public:
    CefPage(QWebEngineProfile* profile, BrowserImpl* browser, QObject* parent);
    ~CefPage() override;

    bool isFullScreen() const { return m_fullScreen; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onCertificateError(const QWebEngineCertificateError& error);
    void onFullScreenRequested(QWebEngineFullScreenRequest request);
    void onRenderProcessTerminated(RenderProcessTerminationStatus status);

    CefRefPtr<BrowserImpl> m_browser;
    bool m_fullScreen = false;
};
