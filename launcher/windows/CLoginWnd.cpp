#include "CLoginWnd.h"

#include "CMessageBox.h"
#include "GameAddress.h"
#include "HandOverBuffer.h"
#include "LoginWindowRules.h"
#include "Paths.h"
#include "StartMode.h"
#include "endpoints.h"
#include "launcher/messages/MessageTable.h"
#include "platform/DialogResult.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowMessages.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScreen>

Q_LOGGING_CATEGORY(lcLogin, "vek.login", QtWarningMsg)

namespace {

const QString kCaption = QStringLiteral("Vektra");
// The main window answers an account at once; a main window that hangs refuses it.
constexpr int kCopyDataTimeoutMs = 10000;

// UTF-16 with its terminating zero, as the main window reads an account.
QByteArray copyDataText(const QString& text) {
    return {reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2};
}

}  // namespace

void SizeAndCentreLoginWindow(QWidget& window) {
    // The frame the window manager adds, once it has framed the window; nothing before.
    const int frameWidth = window.frameGeometry().width() - window.width();
    const int captionHeight = window.frameGeometry().height() - window.height() - frameWidth;
    const QSize outer = LoginWindowSize(frameWidth, captionHeight);
    // Its minimum and maximum alike, for the window manager to read: the login page is made
    // for this one size, and a maximised window would leave it in a corner.
    window.setFixedSize(outer.width() - frameWidth, outer.height() - captionHeight - frameWidth);
    const QScreen* screen = window.screen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    window.move(workArea.topLeft() + LoginWindowPosition(workArea, outer));
}

CLoginWnd::CLoginWnd(QWidget* background, LoginWindowServices services)
    : QDialog(background, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_hIcon(QStringLiteral(":/skin/128.png")),
      m_services(std::move(services)) {
    // These two carry a pointer into this process: one from elsewhere is a forgery.
    KeepMessageLocal(UM_PAGE_COMMAND);
    KeepMessageLocal(UM_EXTERNAL_LOGIN);
}

CLoginWnd::~CLoginWnd() = default;

bool CLoginWnd::OnInitDialog() {
    setWindowIcon(m_hIcon);
    setWindowTitle(kCaption);
    SizeAndCentreLoginWindow(*this);
    m_browserHandler = new CBrowserHandler;
    QString address = ReadLoginSetting(u"loginUrl", {});
    if (address.isEmpty()) {
        address = endpoints::defaultLoginAddress();
    }
    CefWindowInfo windowInfo;
    windowInfo.SetAsChild(this, rect());
    CefBrowserHost::CreateBrowser(windowInfo, m_browserHandler, address, CefBrowserSettings(), nullptr,
                                  nullptr);
    show();
    ActivateWindow(HandleOf(this));
    return true;
}

qint64 CLoginWnd::handleMessage(quint32 message, quint64, quint64 lParam) {
    HandOverBuffer* buffer = HandOverBufferOf(message, lParam);
    if (!buffer) {
        return 0;
    }
    const QString address = buffer->Take();
    if (message == UM_PAGE_COMMAND) {
        runPageCommand(address);
    } else {
        openExternalLogin(address);
    }
    return 0;
}

void CLoginWnd::runPageCommand(const QString& address) {
    const PageCommand command = ParsePageCommand(address);
    switch (command.kind) {
        case PageCommand::LoadGame:
            loadGame(command);
            break;
        case PageCommand::OpenUrls:
            if (OpensInPlayersBrowser(command.target) && m_services.openInDefaultBrowser) {
                m_services.openInDefaultBrowser(command.target);
            }
            break;
        case PageCommand::DelCache:
            if (m_services.startCacheClearing) {
                m_services.startCacheClearing();
            }
            ShowMessageBox(this, QStringLiteral("缓存清理完毕"), kCaption, MB_OK);
            break;
        case PageCommand::ExitGame:
            emit loginEnded(IDCANCEL);
            break;
        case PageCommand::Unknown:
            break;
    }
}

void CLoginWnd::loadGame(const PageCommand& command) {
    const QString decoded = DecodeAccountText(command.accountText);
    // A main window that has gone answers 0, which refuses the account like a duplicate.
    if (SendCopyData(g_hOwnerWnd, 0, copyDataText(decoded), kCopyDataTimeoutMs) != 0) {
        g_gameAddress = command.gameAddress;
        PostMessage(g_hOwnerWnd, UM_BRING_TO_FRONT, 0, 0);
        emit loginEnded(IDOK);
        return;
    }
    const LoginAccount account = SplitAccountText(decoded);
    const QString refusal = QStringLiteral("账号 %1 已在 %2 登录，同一账号不能在一服重复登录")
                                .arg(account.account, account.server);
    qCInfo(lcLogin).noquote() << "login refused:" << refusal;
    ShowMessageBox(this, refusal, kCaption, MB_OK);
    emit loginEnded(IDCANCEL);
}

void CLoginWnd::openExternalLogin(const QString& address) {
    m_externalLogin.reset();
    m_externalLogin = std::make_unique<CQQLogin>(this);
    m_externalLogin->SetLoginAddress(address);
    m_externalLogin->Create();
    m_externalLogin->SetTitle(ExternalLoginTitle(address));
    const QScreen* screen = m_externalLogin->screen();
    if (screen) {
        QRect placed = m_externalLogin->frameGeometry();
        placed.moveCenter(screen->geometry().center());
        m_externalLogin->move(placed.topLeft());
    }
    m_externalLogin->show();
}

void CLoginWnd::OnCancel() {
    if (m_browserHandler && !m_browserHandler->m_isClosing) {
        m_browserHandler->CloseBrowser(false);
    }
    hide();
    emit loginEnded(IDCANCEL);
}

void CLoginWnd::reject() {
    OnCancel();
}

void CLoginWnd::keyPressEvent(QKeyEvent* event) {
    // Esc would cancel the login and F5 mean nothing to the login page: both do nothing.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F5) {
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLoginWnd::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // With user account control the login goes down alone; otherwise the main window, whose
    // login this is, goes down with it.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !UserAccountControlOn()) {
        IconifyWindow(g_hOwnerWnd);
    }
}
