#include "CQQLogin.h"

#include "HandOverBuffer.h"
#include "SkinImage.h"
#include "launcher/messages/MessageTable.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowMessages.h"

#include <QKeyEvent>

namespace {

enum SkinId : unsigned { kCloseButton = 132, kBackground = 134 };

constexpr QSize kWindowSize(790, 525);
constexpr int kCaptionHeight = 30;
constexpr int kBorder = 4;

}  // namespace

CQQLogin::CQQLogin(QWidget* owner) : CDlgEx(owner) {}

CQQLogin::~CQQLogin() {
    if (m_handler) {
        m_handler->CloseBrowser(true);
    }
}

bool CQQLogin::OnInitDialog() {
    CDlgEx::OnInitDialog();
    SetTitle(QStringLiteral("QQ账号安全登录"));
    SetCaptionLayout(kCaptionHeight, kBorder, 0, 0, 0);
    SetSkin(LoadSkinImage(kBackground), false, true, LoadSkinImage(kCloseButton), {}, {}, {}, {});
    resize(kWindowSize);
    // The browser sits below the caption, inside the border.
    const QRect bounds = rect().adjusted(kBorder, kCaptionHeight, -kBorder, -kBorder);
    m_handler = new CBrowserHandler;
    CefWindowInfo windowInfo;
    windowInfo.SetAsChild(this, bounds);
    CefBrowserHost::CreateBrowser(windowInfo, m_handler, m_url, CefBrowserSettings(), nullptr, nullptr);
    return true;
}

qint64 CQQLogin::handleMessage(quint32 message, quint64, quint64 lParam) {
    // An address the external service's pages hand over means nothing here; it is taken out
    // all the same, or its buffer would stay taken and drop the login page's own for good.
    if (HandOverBuffer* buffer = HandOverBufferOf(message, lParam)) {
        buffer->Take();
        return 0;
    }
    if (message == WM_CLOSE) {
        OnCancel();
        return 0;
    }
    if (message != UM_EXTERNAL_LOGIN_DONE) {
        return 0;
    }
    PostMessage(HandleOf(this), WM_CLOSE, 0, 0);
    // Owned by the login window, which the login background window owns.
    const QWidget* loginWindow = parentWidget();
    if (QWidget* background = loginWindow ? loginWindow->parentWidget() : nullptr) {
        PostMessage(HandleOf(background), UM_BRING_TO_FRONT, 0, 0);
    }
    return 0;
}

void CQQLogin::OnCancel() {
    if (m_handler && !m_handler->m_isClosing && m_handler->m_browser) {
        m_handler->CloseBrowser(false);
    }
    hide();
}

void CQQLogin::reject() {
    OnCancel();
}

void CQQLogin::keyPressEvent(QKeyEvent* event) {
    // Neither confirms nor closes the pop-up, also when the page leaves the key alone.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        return;
    }
    CDlgEx::keyPressEvent(event);
}
