#pragma once

#include "CAddAccDlg.h"
#include "CBtnEx.h"
#include "CDlgEx.h"
#include "CStaticEx.h"
#include "FeedResults.h"
#include "Hotkey.h"
#include "ImageList.h"
#include "MainWindowLayout.h"
#include "MainWindowServices.h"
#include "NotificationIcon.h"
#include "TabStrip.h"
#include "platform/WindowHandle.h"
#include "platform/x11/MessageTarget.h"

#include <QDialog>
#include <QEventLoop>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class LowLevelKeyboard;

// The main game window (dialog 102): the launcher's caption bar with its buttons and links,
// and a strip of up to three game tabs. Each tab is the frame window of another launcher
// process that made itself a child of this window; the window starts those processes, switches
// and closes their tabs, tells them the mute state and the hotkeys, and ends them all on quit.
class COraven3Dlg : public CDlgEx, public MessageTarget {
    Q_OBJECT
public:
    COraven3Dlg(const FeedResults& feeds, MainWindowServices services);
    ~COraven3Dlg() override;

    // Shows the window and runs its loop until it shuts down; the loop's exit code.
    int DoModal();

    qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) override;
    // Messages the window looks at before handling them, the keyboard's among them; true when
    // it swallowed the message. `modifiers` is the launcher's modifier set held with a key.
    bool PreTranslateMessage(quint32 message, quint64 wParam, quint64 lParam, int modifiers);

    // The operations other windows of the launcher use.
    void HideOrRestore();
    void BringToFront();
    void ShutDown();

    // The two menus as they would open now, the boss key read afresh.
    QList<MenuItem> SystemMenu() const;
    QList<MenuItem> TrayMenu() const;
    void OnMenuCommand(int id);

    // Every page-affecting step of the tab strip, as the mouse drives them.
    void ShowPage(int tab);
    void CloseTab(int tab);
    // The close request of the whole window: asks, then shuts down on "是".
    void OnCancel();

    // A key of the desktop, as the keyboard hook reports it.
    void OnGlobalKeyDown(int virtualKey, int modifiers);

    int tabCount() const { return static_cast<int>(m_tabWindows.size()); }
    QRect pageRect() const;

    CBtnEx m_btnHide;
    CBtnEx m_btnSystem;
    CBtnEx m_btnSound;
    CBtnEx m_btnHome;
    CBtnEx m_btnForum;
    CStaticEx m_linkAddAccount;
    CStaticEx m_linkButtonFeed;
    CStaticEx m_linkTipsFeed;
    int m_muted = 0;
    std::unique_ptr<QWidget> m_notice;
    WindowHandle m_hallWindow = 0;
    // The pid of the login process started last, until its page arrives or it gives up.
    qint64 m_pendingLogin = 0;
    QList<WindowHandle> m_tabWindows;
    QStringList m_tabCaptions;
    ImageList m_tabImages;
    ImageList m_closeImages;
    int m_currentTab = 0;
    TabHoverState m_hover;
    std::unique_ptr<CAddAccDlg> m_addAccount;
    int m_buttonWidth = 0;
    QString m_buttonText;
    QString m_buttonUrl;
    QString m_buttonIcon;
    int m_buttonShow = 0;
    int m_tipsWidth = 0;
    QString m_tipsText;
    QString m_tipsUrl;
    QString m_tipsIcon;
    int m_tipsShow = 0;
    int m_titleOffset = 0;

    // Hotkeys as last read from the program folder's statistics file.
    Hotkey m_bossKey;
    Hotkey m_windowSwitchKey;
    Hotkey m_soundKey;
    // The mute state button 1002 shows.
    int m_shownMute = 0;
    QTimer m_muteTimer;
    QTimer m_noticeTimer;
    NotificationIcon m_trayIcon;
    // The rectangle to go back to when a page leaves fullscreen.
    QRect m_fullscreenRestore;
    bool m_fullscreen = false;
    // The page that went fullscreen.
    WindowHandle m_fullscreenPage = 0;
    QPointer<QDialog> m_settingsDialog;
    // The tab tooltip: the full caption of the hovered tab, shown after the mouse rests.
    QString m_tipText;
    QTimer m_tipTimer;

protected:
    bool OnInitDialog() override;
    // The window's menus open here and return the chosen id, 0 for none.
    virtual int TrackPopupMenu(const QList<MenuItem>& items, QPoint globalPos, bool alignBottomRight);

    bool event(QEvent* event) override;
    void eraseBackground(QPainter& painter) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void OnCloseButton() override;
    void reject() override;

private:
    void layOutControls(int clientWidth);
    void setUpFeedLink(CStaticEx& link, int show, int width, const QString& text, const QString& icon);
    void loadHotkeys();
    void startLogin();
    qint64 acceptLogin(const CopyDataStruct& data);
    void attachPage(quint64 window, quint64 hallPage);
    void addAccount(quint64 answer);
    void showAddAccountDialog();
    void enterFullscreen(bool entered);
    // Out of fullscreen on the window's own account (another page shown, Esc), the page too.
    void leaveFullscreen();
    // The shown page (or hall) moved over the page area, which the whole window is in fullscreen.
    void placeShownPage();
    void showTrayMenu();
    void openSettingsDialog();
    void showNotice();
    void onMuteTimer();
    void switchWithKey();
    bool forwardToCurrentPage(quint32 message, quint64 wParam, quint64 lParam);
    void setTopmost(bool on);
    // WM_SHOWWINDOW with SW_PARENTCLOSING or SW_PARENTOPENING to the windows this one owns.
    void tellOwnedWindows(quint64 change);
    bool hallVisible() const;
    void invalidateTab(int tab);
    void updateMinimumSize();
    bool inStrip(QPoint point) const;
    void hoverTo(QPoint point, bool leftButtonDown);
    void leaveStrip();
    // Lets a tab's frame go and tells it to close.
    void releasePage(WindowHandle page);
    QString bossKeyText() const;
    void forgetPendingLogin();
    void endPendingLogin();

    MainWindowServices m_services;
    QIcon m_hIcon;
    std::unique_ptr<LowLevelKeyboard> m_keyboard;
    QEventLoop m_modalLoop;
    int m_lastLayoutWidth = -1;
};
