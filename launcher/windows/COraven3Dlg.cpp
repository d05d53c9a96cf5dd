#include "COraven3Dlg.h"

#include "CMessageBox.h"
#include "KeyMessage.h"
#include "LoginProcess.h"
#include "LoginReport.h"
#include "Paths.h"
#include "SkinFont.h"
#include "SkinImage.h"
#include "endpoints.h"
#include "launcher/messages/MessageTable.h"
#include "platform/DialogResult.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/LowLevelKeyboard.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include <thread>

Q_LOGGING_CATEGORY(lcMainWindow, "vek.mainwindow", QtWarningMsg)

namespace {

enum SkinId : unsigned {
    kCloseButton = 132,
    kBackground = 134,
    kMaximizeButton = 135,
    kMinimizeButton = 136,
    kRestoreButton = 137,
    kHideButton = 138,
    kCaptionButton = 139,
    kTabFrames = 140,
    kCloseBoxFrames = 141,
    kAddAccountIcon = 142,
    kMutedButton = 148,
    kSoundButton = 149,
};

const QString kCaption = QStringLiteral("Vektra");
constexpr QRgb kWhite = 0xFFFFFF;
constexpr int kMuteTimerMs = 400;
constexpr int kTipDelayMs = 500;
// The notice pop-up waits until the first page has had a moment to settle in.
constexpr int kNoticeDelayMs = 5000;
constexpr int kMaxTabs = 3;

}  // namespace

COraven3Dlg::COraven3Dlg(const FeedResults& feeds, MainWindowServices services)
    : m_btnHide(this),
      m_btnSystem(this),
      m_btnSound(this),
      m_btnHome(this),
      m_btnForum(this),
      m_linkAddAccount(this),
      m_linkButtonFeed(this),
      m_linkTipsFeed(this),
      m_buttonText(feeds.buttonText),
      m_buttonUrl(feeds.buttonAddress),
      m_buttonIcon(feeds.buttonImagePath),
      m_buttonShow(feeds.showButton),
      m_tipsText(feeds.tipsText),
      m_tipsUrl(feeds.tipsAddress),
      m_tipsIcon(feeds.tipsImagePath),
      m_tipsShow(feeds.showTips),
      m_services(std::move(services)),
      m_hIcon(QStringLiteral(":/skin/128.png")) {
    // The handle goes out on the login process's command line before the window is shown,
    // and the settings dialog of any launcher finds main windows by this class and title.
    HandleOf(this);
    SetWindowClass(this, "#32770");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    for (CBtnEx* button : {&m_btnHide, &m_btnSystem, &m_btnSound, &m_btnHome, &m_btnForum}) {
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_muteTimer.setInterval(kMuteTimerMs);
    connect(&m_muteTimer, &QTimer::timeout, this, &COraven3Dlg::onMuteTimer);
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(kNoticeDelayMs);
    connect(&m_noticeTimer, &QTimer::timeout, this, &COraven3Dlg::showNotice);
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(kTipDelayMs);
    connect(&m_tipTimer, &QTimer::timeout, this, [this] {
        if (m_hover.m_tipActive) {
            QToolTip::showText(QCursor::pos(), m_tipText, this);
        }
    });

    connect(&m_btnHide, &CBtnEx::clicked, this, &COraven3Dlg::HideOrRestore);
    connect(&m_btnSound, &CBtnEx::clicked, this, [this] { m_muted = m_muted ? 0 : 1; });
    connect(&m_btnSystem, &CBtnEx::clicked, this, [this] {
        const QPoint below = m_btnSystem.mapToGlobal(QPoint(0, m_btnSystem.height() + 2));
        OnMenuCommand(TrackPopupMenu(SystemMenu(), below, false));
    });
    const auto open = [this](const QString& address) {
        if (m_services.openInDefaultBrowser) {
            m_services.openInDefaultBrowser(address);
        }
    };
    connect(&m_btnHome, &CBtnEx::clicked, this, [open] { open(endpoints::homePage()); });
    connect(&m_btnForum, &CBtnEx::clicked, this, [open] { open(endpoints::forumPage()); });
    connect(&m_linkAddAccount, &CStaticEx::clicked, this, &COraven3Dlg::showAddAccountDialog);
    connect(&m_linkButtonFeed, &CStaticEx::clicked, this, [this, open] { open(m_buttonUrl); });
    connect(&m_linkTipsFeed, &CStaticEx::clicked, this, [this, open] { open(m_tipsUrl); });
}

COraven3Dlg::~COraven3Dlg() = default;

int COraven3Dlg::DoModal() {
    // Not shown before it has a page: a 1 × 1 window would still be a second "Vektra" on the
    // taskbar during the login, and one that takes the focus from the login window.
    Create();
    return m_modalLoop.exec();
}

bool COraven3Dlg::OnInitDialog() {
    CDlgEx::OnInitDialog();
    setWindowIcon(m_hIcon);

    m_keyboard = std::make_unique<LowLevelKeyboard>();
    connect(m_keyboard.get(), &LowLevelKeyboard::keyDown, this, &COraven3Dlg::OnGlobalKeyDown);
    if (!m_keyboard->start()) {
        qCInfo(lcMainWindow, "no desktop-wide keyboard: the boss and sound keys are off");
    }

    const QFontMetrics linkFont(SkinFont());
    m_buttonWidth = linkFont.horizontalAdvance(m_buttonText);
    m_tipsWidth = linkFont.horizontalAdvance(m_tipsText);

    SetTitle(kCaption);
    // The strip starts where the title ends; its geometry counts from here.
    m_titleOffset = QFontMetrics(font()).horizontalAdvance(kCaption) - 80;
    SetCaptionLayout(30, 4, 0, 0, 0);
    SetTitleWeight(600);
    SetSkin(LoadSkinImage(kBackground), false, true, LoadSkinImage(kCloseButton), {},
            LoadSkinImage(kMinimizeButton), LoadSkinImage(kMaximizeButton), LoadSkinImage(kRestoreButton));
    SetResizable(true);
    setGeometry(0, 0, 1, 1);
    // Qt keeps a window it has not shown at the size it was made with; the page processes read
    // this one's size from the server before it shows, and must find it that small.
    MoveWindow(HandleOf(this), geometry());

    m_btnHide.SetImage(LoadSkinImage(kHideButton), false, false);
    m_btnSound.SetImage(LoadSkinImage(kSoundButton), false, false);
    const QImage captionButton = LoadSkinImage(kCaptionButton);
    const std::pair<CBtnEx*, QString> labelled[] = {{&m_btnSystem, QStringLiteral("系统")},
                                                    {&m_btnHome, QStringLiteral("官网")},
                                                    {&m_btnForum, QStringLiteral("论坛")}};
    for (const auto& [button, text] : labelled) {
        button->SetImage(captionButton, false, false);
        button->SetText(text);
        button->SetTextColour(kWhite);
    }
    m_linkAddAccount.SetTextColour(kWhite);
    m_linkAddAccount.SetText(QStringLiteral("登录其他账号"));
    m_linkAddAccount.SetImage(LoadSkinImage(kAddAccountIcon), false, 1);
    m_linkAddAccount.SetLink(true, true);

    setUpFeedLink(m_linkButtonFeed, m_buttonShow, m_buttonWidth, m_buttonText, m_buttonIcon);
    setUpFeedLink(m_linkTipsFeed, m_tipsShow, m_tipsWidth, m_tipsText, m_tipsIcon);

    m_tabImages = ImageList(LoadSkinImage(kTabFrames), 3);
    m_closeImages = ImageList(LoadSkinImage(kCloseBoxFrames), 3);

    PostMessage(HandleOf(this), UM_START_LOGIN, 0, 0);
    loadHotkeys();
    return true;
}

void COraven3Dlg::setUpFeedLink(CStaticEx& link, int show, int width, const QString& text,
                                const QString& icon) {
    if (show != 1 || width <= 0) {
        link.hide();
        return;
    }
    link.SetTextColour(kWhite);
    link.SetText(text);
    link.SetLink(true, false);
    int imageWidth = 0;
    int imageHeight = 0;
    link.SetImage(LoadImageFile(icon, &imageWidth, &imageHeight), false, 1);
    link.show();
    qCInfo(lcMainWindow) << "feed link shown:" << text << "image" << (imageWidth > 0 ? icon : QString());
}

void COraven3Dlg::loadHotkeys() {
    const Hotkeys stored = ReadHotkeys();
    m_bossKey = stored.boss;
    m_windowSwitchKey = stored.windowSwitch;
    m_soundKey = stored.sound;
}

qint64 COraven3Dlg::handleMessage(quint32 message, quint64 wParam, quint64 lParam) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        // A page's frame passes its keys on with the modifiers they went down with.
        const PassedOnKey key = KeyOfMessage(wParam, CurrentModifiers());
        PreTranslateMessage(message, key.virtualKey, lParam, key.modifiers);
        return 0;
    }
    if (PreTranslateMessage(message, wParam, lParam, CurrentModifiers())) {
        return 0;
    }
    switch (message) {
        case UM_TRAY_NOTIFY:
            if (lParam == WM_LBUTTONUP) {
                HideOrRestore();
            } else if (lParam == WM_RBUTTONUP) {
                PostMessage(HandleOf(this), UM_SHOW_TRAY_MENU, 0, 0);
            }
            return 0;
        case UM_ATTACH_PAGE:
            attachPage(wParam, lParam);
            return 0;
        case UM_SHOW_TRAY_MENU:
            showTrayMenu();
            return 0;
        case UM_HOTKEYS_CHANGED:
            loadHotkeys();
            qCInfo(lcMainWindow, "hotkeys reloaded: boss %d,%d, switch %d,%d, sound %d,%d",
                   m_bossKey.modifiers, m_bossKey.virtualKey, m_windowSwitchKey.modifiers,
                   m_windowSwitchKey.virtualKey, m_soundKey.modifiers, m_soundKey.virtualKey);
            for (WindowHandle tab : std::as_const(m_tabWindows)) {
                PostMessage(tab, UM_RELOAD_HOTKEYS, 0, 0);
            }
            if (m_hallWindow != 0) {
                PostMessage(m_hallWindow, UM_RELOAD_HOTKEYS, 0, 0);
            }
            return 0;
        case UM_ADD_ACCOUNT:
            addAccount(wParam);
            return 0;
        case UM_BRING_TO_FRONT:
            BringToFront();
            return 0;
        case UM_START_LOGIN:
            startLogin();
            return 0;
        case UM_FULLSCREEN:
            enterFullscreen(wParam != 0);
            return 0;
        case WM_COPYDATA:
            return acceptLogin(*reinterpret_cast<const CopyDataStruct*>(lParam));
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    OnCancel();
                    break;
                case SC_MINIMIZE:
                    showMinimized();
                    break;
                case SC_MAXIMIZE:
                    if (!isMaximised()) {
                        ToggleMaximize();
                    }
                    break;
                case SC_RESTORE:
                    showNormal();
                    break;
                default:
                    break;
            }
            return 0;
        default:
            return 0;
    }
}

void COraven3Dlg::startLogin() {
    if (!m_services.startLauncher) {
        return;
    }
    const StartedProcess login = m_services.startLauncher(LoginProcessArguments(HandleOf(this), tabCount()));
    if (!login.ok()) {
        qCInfo(lcMainWindow, "no login process: error %d", login.errorCode);
        return;
    }
    qCInfo(lcMainWindow, "login process %lld started", static_cast<long long>(login.pid));
    m_pendingLogin = login.pid;
}

qint64 COraven3Dlg::acceptLogin(const CopyDataStruct& data) {
    // The text ends at its terminator, or at the end of the block when a sender left it out.
    const auto* units = static_cast<const char16_t*>(data.lpData);
    const qsizetype available = units ? data.cbData / 2 : 0;
    qsizetype length = 0;
    while (length < available && units[length] != 0) {
        ++length;
    }
    const QString caption = QString::fromUtf16(units, length);
    // Case matters: two accounts differing only in case are two accounts.
    if (m_tabCaptions.contains(caption, Qt::CaseSensitive)) {
        qCInfo(lcMainWindow).noquote() << "account" << caption << "refused: already a tab";
        return 0;
    }
    qCInfo(lcMainWindow).noquote() << "account" << caption << "accepted as tab" << m_tabCaptions.size() + 1;
    m_tabCaptions.append(caption);
    const QString report = LoginReportAddress(caption, static_cast<int>(m_tabCaptions.size()));
    if (!report.isEmpty() && m_services.sendLoginReport) {
        std::thread([send = m_services.sendLoginReport, report] { send(report); }).detach();
    }
    return 1;
}

void COraven3Dlg::attachPage(quint64 window, quint64 hallPage) {
    // Anyone on the display can post; only a window id can be a page.
    if (window == 0 || window > std::numeric_limits<WindowHandle>::max()) {
        return;
    }
    const auto frame = static_cast<WindowHandle>(window);
    if (tabCount() == 0) {
        // A hall page may have maximised the window already; the first tab keeps it so.
        if (!isMaximised()) {
            ToggleMaximize();
        }
        // Shown now unless the player has hidden it already.
        if (!testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            show();
        }
        m_trayIcon.Add(HandleOf(this), UM_TRAY_NOTIFY, m_hIcon, kCaption);
        m_muteTimer.start();
        if (!m_notice && !m_noticeTimer.isActive()) {
            m_noticeTimer.start();
        }
    }
    if (hallPage != 0) {
        qCInfo(lcMainWindow, "page %u is the hall page", frame);
        m_hallWindow = frame;
        return;
    }
    for (WindowHandle tab : std::as_const(m_tabWindows)) {
        ShowWindow(tab, false);
    }
    if (m_hallWindow != 0 && IsWindow(m_hallWindow)) {
        ShowWindow(m_hallWindow, false);
    }
    m_tabWindows.append(frame);
    m_currentTab = tabCount() - 1;
    // The frame sizes itself to the page area when its browser exists, which can be before
    // this window maximised above: it is put in place now, still hidden.
    MoveWindow(frame, pageRect());
    forgetPendingLogin();
    updateMinimumSize();
    update(TabRect(m_titleOffset, 0).united(TabRect(m_titleOffset, tabCount() - 1)));
    BringToFront();
}

void COraven3Dlg::addAccount(quint64 answer) {
    if (answer == 1) {
        if (tabCount() < kMaxTabs) {
            startLogin();
        } else {
            ShowMessageBox(this, QStringLiteral("当前窗体只支持3个游戏页"), kCaption, MB_OK);
        }
    } else if (answer == 0 && m_services.startLauncher) {
        m_services.startLauncher(QString());
    }
}

void COraven3Dlg::showAddAccountDialog() {
    if (!m_addAccount) {
        m_addAccount = std::make_unique<CAddAccDlg>(this);
        m_addAccount->Create();
    }
    const QPoint corner =
        m_linkAddAccount.mapToGlobal(QPoint(m_linkAddAccount.width(), m_linkAddAccount.height()));
    m_addAccount->move(corner.x() - m_addAccount->width(), corner.y());
    m_addAccount->show();
    m_addAccount->raise();
    m_addAccount->activateWindow();
}

void COraven3Dlg::HideOrRestore() {
    // A minimised window is brought back, not hidden: one click on the tray icon must do.
    if (!isVisible() || isMinimized()) {
        show();
        if (isMinimized()) {
            showNormal();
        }
        BringToFront();
        tellOwnedWindows(SW_PARENTOPENING);
        return;
    }
    hide();
    if (m_addAccount) {
        m_addAccount->hide();
    }
    if (m_notice) {
        m_notice->hide();
    }
    if (m_settingsDialog && m_settingsDialog->isVisible()) {
        m_settingsDialog->reject();
    }
    tellOwnedWindows(SW_PARENTCLOSING);
}

void COraven3Dlg::tellOwnedWindows(quint64 change) {
    // The windows of other launcher processes that belong to this one, a login for a further
    // account and the pages' own dialogs among them, hide and come back with it.
    QList<WindowHandle> owned = OwnedWindows(HandleOf(this)) + m_tabWindows;
    if (m_hallWindow != 0) {
        owned.append(m_hallWindow);
    }
    for (const WindowHandle window : std::as_const(owned)) {
        PostMessage(window, WM_SHOWWINDOW, change == SW_PARENTOPENING ? 1 : 0, change);
    }
    qCInfo(lcMainWindow) << "windows it owns told it is"
                         << (change == SW_PARENTOPENING ? "shown:" : "hidden:") << owned;
}

void COraven3Dlg::setTopmost(bool on) {
    // Through the window manager, not Qt's window flags: Qt re-creates a window whose
    // stay-on-top flag changed the next time it is shown, which would take the tabs' frames,
    // and the handle every page process holds, with the old one.
    SetTopmost(HandleOf(this), on);
}

void COraven3Dlg::BringToFront() {
    setTopmost(true);
    setTopmost(false);
    raise();
    ActivateWindow(HandleOf(this));
}

void COraven3Dlg::OnCloseButton() {
    // After the button has finished with its click: the question runs a loop of its own.
    QMetaObject::invokeMethod(this, &COraven3Dlg::OnCancel, Qt::QueuedConnection);
}

void COraven3Dlg::reject() {
    OnCancel();
}

void COraven3Dlg::OnCancel() {
    setTopmost(true);
    setTopmost(false);
    if (ShowMessageBox(this, QStringLiteral("窗口即将关闭，确定要退出游戏？"), kCaption, MB_YESNO) == IDYES) {
        ShutDown();
    }
}

void COraven3Dlg::ShutDown() {
    endPendingLogin();
    m_keyboard.reset();
    m_muteTimer.stop();
    m_noticeTimer.stop();
    for (WindowHandle tab : std::as_const(m_tabWindows)) {
        releasePage(tab);
    }
    m_trayIcon.Delete();
    // As a posted quit: whatever runs now (a message box, a menu) ends first.
    QMetaObject::invokeMethod(
        this, [this] { m_modalLoop.exit(0); }, Qt::QueuedConnection);
}

void COraven3Dlg::forgetPendingLogin() {
    m_pendingLogin = 0;
}

void COraven3Dlg::endPendingLogin() {
    if (m_pendingLogin != 0) {
        TerminateLauncherProcess(m_pendingLogin);
        m_pendingLogin = 0;
    }
}

void COraven3Dlg::enterFullscreen(bool entered) {
    // A page that confirms what the window already did, or a second page asking, changes nothing.
    if (entered == m_fullscreen) {
        return;
    }
    if (entered) {
        m_fullscreenRestore = geometry();
        m_fullscreenPage =
            m_currentTab >= 0 && m_currentTab < tabCount() ? m_tabWindows[m_currentTab] : m_hallWindow;
    }
    m_fullscreen = entered;
    setTopmost(true);
    // The window manager's own fullscreen covers the panels too, and gives the rectangle back
    // itself; without a manager the window covers the screen by its size.
    if (!SetFullscreen(HandleOf(this), entered)) {
        if (entered) {
            setGeometry(screen() ? screen()->geometry() : geometry());
        } else if (m_fullscreenRestore.width() > 0 && m_fullscreenRestore.height() > 0) {
            setGeometry(m_fullscreenRestore);
        }
    }
    placeShownPage();
}

void COraven3Dlg::leaveFullscreen() {
    if (!m_fullscreen) {
        return;
    }
    // The page is told as well, so that it does not stay in fullscreen behind the window.
    PostMessage(m_fullscreenPage, UM_FULLSCREEN, 0, 0);
    enterFullscreen(false);
}

void COraven3Dlg::onMuteTimer() {
    for (WindowHandle tab : std::as_const(m_tabWindows)) {
        PostMessage(tab, UM_SET_MUTE, static_cast<quint64>(m_muted), 0);
    }
    if (m_muted != m_shownMute) {
        m_shownMute = m_muted;
        m_btnSound.SetImage(LoadSkinImage(m_muted ? kMutedButton : kSoundButton), false, false);
        m_btnSound.update();
    }
}

void COraven3Dlg::showNotice() {
    if (m_notice || !m_services.createNotice) {
        return;
    }
    m_notice = m_services.createNotice(this);
}

// Read afresh each time a menu opens: another launcher's settings dialog may have changed it.
QString COraven3Dlg::bossKeyText() const {
    QString file;
    GetProgramDataFilePath(file, settings::kStatisticFile);
    return HotkeyText(ReadHotkey(file, settings::program::kBossKey));
}

QList<MenuItem> COraven3Dlg::SystemMenu() const {
    return SystemMenuItems(bossKeyText());
}

QList<MenuItem> COraven3Dlg::TrayMenu() const {
    return TrayMenuItems(bossKeyText());
}

int COraven3Dlg::TrackPopupMenu(const QList<MenuItem>& items, QPoint globalPos, bool alignBottomRight) {
    QMenu menu(this);
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
        } else {
            menu.addAction(item.text)->setData(item.id);
        }
    }
    if (alignBottomRight) {
        const QSize size = menu.sizeHint();
        globalPos -= QPoint(size.width(), size.height());
    }
    const QAction* chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

void COraven3Dlg::showTrayMenu() {
    activateWindow();
    OnMenuCommand(TrackPopupMenu(TrayMenu(), QCursor::pos(), true));
}

void COraven3Dlg::OnMenuCommand(int id) {
    switch (id) {
        case kRefreshCommand:
            PostMessage(HandleOf(this), WM_KEYDOWN, VK_F5, LAUNCHER_MARKER);
            break;
        case kHideOrRestoreCommand:
            HideOrRestore();
            break;
        case kClearCacheCommand:
            if (m_services.startCacheClearing) {
                m_services.startCacheClearing();
            }
            ShowMessageBox(this, QStringLiteral("缓存清除完毕！"), kCaption, MB_OK);
            break;
        case kSettingsCommand:
            openSettingsDialog();
            break;
        case kExitCommand:
            ShutDown();
            break;
        default:
            break;
    }
}

void COraven3Dlg::openSettingsDialog() {
    if (!m_services.createSettingsDialog || m_settingsDialog) {
        return;
    }
    const std::unique_ptr<QDialog> dialog = m_services.createSettingsDialog(this);
    m_settingsDialog = dialog.get();
    dialog->exec();
    m_settingsDialog = nullptr;
}
