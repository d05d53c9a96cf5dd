// The main window's tab strip and the page area under it: painting, the mouse over the
// strip, showing and closing tabs, and keeping the pages and caption controls in place.
#include "CMessageBox.h"
#include "COraven3Dlg.h"
#include "SkinFont.h"
#include "launcher/messages/MessageTable.h"
#include "platform/DialogResult.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace {

// A feed link is never shortened below this many characters and the ellipsis: a shorter stub
// says nothing, and the link is left out instead.
constexpr int kShortestKept = 2;
constexpr QChar kEllipsis(0x2026);

// The first `count` characters as the reader sees them, a surrogate pair or a base with its
// accents counted as one.
QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count && end >= 0 && end < text.size(); ++i) {
        end = characters.toNextBoundary();
    }
    return end < 0 ? text : text.left(end);
}

CaptionLinkWidths linkWidths(const CStaticEx& link) {
    const QString& text = link.Text();
    const int whole = link.SingleLineWidth(text);
    const QString kept = firstCharacters(text, kShortestKept);
    if (kept.size() == text.size()) {
        return {whole, whole};
    }
    return {whole, std::min(whole, link.SingleLineWidth(kept + kEllipsis))};
}

}  // namespace

QRect COraven3Dlg::pageRect() const {
    // In fullscreen the page covers the caption and borders too.
    return m_fullscreen ? rect() : rect().adjusted(4, 30, -4, -4);
}

void COraven3Dlg::placeShownPage() {
    if (hallVisible()) {
        MoveWindow(m_hallWindow, pageRect());
    } else if (m_currentTab >= 0 && m_currentTab < tabCount() && !isMinimized()) {
        MoveWindow(m_tabWindows[m_currentTab], pageRect());
    }
}

bool COraven3Dlg::hallVisible() const {
    return m_hallWindow != 0 && IsWindowMapped(m_hallWindow);
}

void COraven3Dlg::ShowPage(int tab) {
    // Another page shown takes the window out of the fullscreen of the one it leaves.
    if (m_fullscreen && (tab < 0 || tab >= tabCount() || m_tabWindows[tab] != m_fullscreenPage)) {
        leaveFullscreen();
    }
    for (int i = 0; i < tabCount(); ++i) {
        if (i != tab) {
            ShowWindow(m_tabWindows[i], false);
        }
    }
    if (tab >= 0 && tab < tabCount()) {
        const WindowHandle page = m_tabWindows[tab];
        MoveWindow(page, pageRect());
        ShowWindow(page, true);
        SetFocusWindow(page);
    }
    if (hallVisible()) {
        ShowWindow(m_hallWindow, false);
    }
}

void COraven3Dlg::CloseTab(int tab) {
    if (tab < 0 || tab >= tabCount()) {
        return;
    }
    if (tabCount() == 1) {
        update(CloseBoxRect(m_titleOffset, tab));
        OnCancel();
        return;
    }
    const WindowHandle page = m_tabWindows[tab];
    const QString caption = m_tabCaptions.value(tab);
    const int answer =
        ShowMessageBox(this, QStringLiteral("确定要退出账号：") + caption + QStringLiteral(" ?"),
                       QStringLiteral("Vektra"), MB_YESNO);
    m_hover.m_hoverTab = -1;
    m_hover.m_closeState = -1;
    // Tabs may have come or gone while the question was open: act on the tab asked about.
    const int closing = static_cast<int>(m_tabWindows.indexOf(page));
    if (closing < 0) {
        return;
    }
    if (answer != IDYES) {
        invalidateTab(closing);
        return;
    }
    m_tabWindows.removeAt(closing);
    if (closing < m_tabCaptions.size()) {
        m_tabCaptions.removeAt(closing);
    }
    m_currentTab = TabAfterClosing(closing, tabCount());
    ShowPage(m_currentTab);
    update(TabRect(m_titleOffset, 0).united(TabRect(m_titleOffset, tabCount())));
    updateMinimumSize();
    releasePage(page);
}

void COraven3Dlg::releasePage(WindowHandle page) {
    // Hidden before it leaves: a window manager would frame a shown top-level at once.
    ShowWindow(page, false);
    SetParentWindow(page, 0, pageRect().topLeft());
    PostMessage(page, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void COraven3Dlg::invalidateTab(int tab) {
    if (tab >= 0) {
        update(TabRect(m_titleOffset, tab));
    }
}

void COraven3Dlg::updateMinimumSize() {
    setMinimumSize(MinimumMainWindowSize(m_titleOffset, tabCount()));
    // The strip's end moved with the tab count: the caption controls make room for it again.
    layOutControls(width());
}

void COraven3Dlg::eraseBackground(QPainter& painter) {
    CDlgEx::eraseBackground(painter);
    if (m_tabImages.isEmpty()) {
        return;
    }
    const QFont font = SkinFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < tabCount(); ++i) {
        const int frame = i == m_currentTab ? 2 : (i == m_hover.m_hoverTab ? 1 : 0);
        m_tabImages.draw(painter, frame, TabRect(m_titleOffset, i));
        if (i == m_hover.m_hoverTab && m_hover.m_closeState >= 0 && !m_closeImages.isEmpty()) {
            m_closeImages.draw(painter, m_hover.m_closeState, CloseBoxRect(m_titleOffset, i));
        }
        const QString caption = m_tabCaptions.value(i);
        painter.drawText(CaptionRect(m_titleOffset, i), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         ShownCaption(caption, metrics.horizontalAdvance(caption)));
    }
}

void COraven3Dlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    eraseBackground(painter);
}

void COraven3Dlg::resizeEvent(QResizeEvent* event) {
    CDlgEx::resizeEvent(event);
    placeShownPage();
    if (width() != m_lastLayoutWidth) {
        m_lastLayoutWidth = width();
        layOutControls(width());
        update();
    }
}

void COraven3Dlg::layOutControls(int clientWidth) {
    CaptionContents contents;
    contents.addAccountWidth = m_linkAddAccount.SingleLineWidth(m_linkAddAccount.Text());
    contents.buttonLinkShown = m_buttonShow == 1 && m_buttonWidth > 0;
    contents.buttonTextWidth = m_buttonWidth;
    contents.buttonLink = linkWidths(m_linkButtonFeed);
    contents.tipsLinkShown = m_tipsShow == 1 && m_tipsWidth > 0;
    contents.tipsTextWidth = m_tipsWidth;
    contents.tipsLink = linkWidths(m_linkTipsFeed);
    const QList<CaptionControlPlace> places =
        CaptionControlsBesideStrip(clientWidth, m_titleOffset, tabCount(), contents);

    const std::pair<int, QWidget*> controls[] = {
        {kHideButtonId, &m_btnHide},
        {kSoundButtonId, &m_btnSound},
        {kSystemMenuButtonId, &m_btnSystem},
        {kHomePageButtonId, &m_btnHome},
        {kForumButtonId, &m_btnForum},
        {kAddAccountLinkId, &m_linkAddAccount},
        {kButtonFeedLinkId, &m_linkButtonFeed},
        {kTipsFeedLinkId, &m_linkTipsFeed},
    };
    for (const auto& [id, control] : controls) {
        const auto place = std::find_if(places.begin(), places.end(),
                                        [id = id](const CaptionControlPlace& p) { return p.id == id; });
        if (place != places.end()) {
            control->setGeometry(place->rect);
            control->update();
        }
        control->setVisible(place != places.end());
    }
    // A link given less than its whole text ends in an ellipsis on its one line: wrapped, its
    // second line would fall under the pages.
    for (CStaticEx* link : {&m_linkAddAccount, &m_linkButtonFeed, &m_linkTipsFeed}) {
        link->SetStyle(CStaticEx::SS_ENDELLIPSIS);
    }
}

void COraven3Dlg::hoverTo(QPoint point, bool leftButtonDown) {
    const TabHoverStep step = MoveOverTabStrip(m_hover, point, m_titleOffset, tabCount(), leftButtonDown);
    const bool wasActive = m_hover.m_tipActive;
    m_hover = step.state;
    if (step.setTipText) {
        m_tipText = m_tabCaptions.value(m_hover.m_hoverTab);
    }
    if (!m_hover.m_tipActive) {
        m_tipTimer.stop();
        QToolTip::hideText();
    } else if (!wasActive) {
        m_tipTimer.start();
    }
    for (const QRect& area : step.invalidate) {
        update(area);
    }
}

void COraven3Dlg::leaveStrip() {
    invalidateTab(m_hover.m_hoverTab);
    m_hover.m_hoverTab = -1;
    m_hover.m_closeState = -1;
}

bool COraven3Dlg::inStrip(QPoint point) const {
    return TabAt(m_titleOffset, tabCount(), point) >= 0;
}

void COraven3Dlg::mouseMoveEvent(QMouseEvent* event) {
    hoverTo(event->position().toPoint(), event->buttons() & Qt::LeftButton);
    CDlgEx::mouseMoveEvent(event);
}

void COraven3Dlg::leaveEvent(QEvent* event) {
    leaveStrip();
    CDlgEx::leaveEvent(event);
}

void COraven3Dlg::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !inStrip(point)) {
        CDlgEx::mousePressEvent(event);
        return;
    }
    const int tab = TabAt(m_titleOffset, tabCount(), point);
    if (tab != m_currentTab) {
        const int previous = m_currentTab;
        m_currentTab = tab;
        ShowPage(tab);
        invalidateTab(previous);
        invalidateTab(tab);
    } else if (hallVisible()) {
        ShowPage(tab);
    }
    if (InCloseBox(m_titleOffset, tab, point)) {
        m_hover.m_hoverTab = tab;
        m_hover.m_closeState = 2;
        update(CloseBoxRect(m_titleOffset, tab));
    }
}

void COraven3Dlg::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int tab = TabAt(m_titleOffset, tabCount(), point);
    if (tab >= 0 && event->button() == Qt::LeftButton && InCloseBox(m_titleOffset, tab, point)) {
        CloseTab(tab);
        return;
    }
    if (tab >= 0 && event->button() == Qt::MiddleButton) {
        CloseTab(tab);
        return;
    }
    CDlgEx::mouseReleaseEvent(event);
}

void COraven3Dlg::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click on a tab is two clicks on it, never the caption's maximise toggle.
    if (inStrip(event->position().toPoint())) {
        return;
    }
    CDlgEx::mouseDoubleClickEvent(event);
}
