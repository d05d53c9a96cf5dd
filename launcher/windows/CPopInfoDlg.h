#pragma once

#include "CDlgEx.h"
#include "CStaticEx.h"
#include "NoticeRules.h"
#include "PictureStatic.h"
#include "platform/x11/MessageTarget.h"

#include <QDate>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

// Where the pop-up finds the notice and keeps its state, and what it does outside itself.
struct NoticeSetup {
    QString address;
    // The program folder's "Statistic.ini" and "PopWnd.jpg".
    QString stateFile;
    QString pictureFile;
    std::function<QDate()> today;
    // How long it stays each time it shows, and how long it waits before it shows again.
    std::chrono::milliseconds shownFor{11'000};
    std::chrono::milliseconds hiddenFor{40 * 60'000};
    std::function<bool(const QString& address)> openLink;
    // How often a pop-up has come back in this process, across every pop-up it creates.
    int* reappearances = nullptr;
};

// The launcher's own: the client host, the program folder, today's local date, the player's
// browser and the process's one count.
NoticeSetup DefaultNoticeSetup();

// Dialog 160: the publisher's notice in a small window at the bottom-right corner of the work
// area, in one of three layouts (picture only, picture and text, text only). It fetches the
// notice while it is created, shows for a while, and comes back as often as the notice asks in
// one run of the launcher. Clicking it opens the notice's link; closing it dismisses this notice
// until the publisher changes the text. Owned by the main window, which hides it with itself.
class CPopInfoDlg : public CDlgEx, public MessageTarget {
    Q_OBJECT
public:
    explicit CPopInfoDlg(QWidget* owner, NoticeSetup setup = DefaultNoticeSetup());

    // Creates the pop-up, which fetches and lays out the notice, and shows a notice to show
    // when the owner is visible. A notice not to show closes at once, silently.
    static std::unique_ptr<CPopInfoDlg> Open(QWidget* owner, NoticeSetup setup = DefaultNoticeSetup());

    // WM_SYSCOMMAND SC_CLOSE (dismissed) and SC_MINIMIZE (closed), and WM_SHOWWINDOW from the
    // owner coming back.
    qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) override;
    // Esc, or a window manager's close: closed, not dismissed.
    void reject() override;

    NoticeCheck Check() const { return m_check; }
    NoticeLayout Layout() const { return LayoutOf(m_fields); }

    Notice m_fields;
    PictureStatic m_pic;      // 1019
    CStaticEx m_title;        // 1020
    PictureStatic m_content;  // 1021: the text, or the picture of a picture-only notice
    CStaticEx m_more;         // 1022 "详细>>"
    QTimer m_shownTimer;      // timer 1
    QTimer m_hiddenTimer;     // timer 2

protected:
    bool OnInitDialog() override;
    void OnCloseButton() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The title, the text and the link: the controls the player clicks.
    std::array<CStaticEx*, 3> textControls();
    NoticeCheck fetch();
    void layOut();
    void layOutPictureOnly();
    void layOutWithText(bool withPicture);
    QImage downloadPicture() const;
    // Where the picture-only notice is the key colour, the desktop shows through.
    void applyColourKey();
    void showOnTop();
    void closeNotice();
    void writeEnabled(QStringView value) const;
    void onShownTimer();
    void onHiddenTimer();
    void onClicked();

    NoticeSetup m_setup;
    NoticeCheck m_check = NoticeCheck::NoText;
    // What is left of the window where the picture-only notice is not the key colour.
    QRegion m_colourKeyRegion;
};
