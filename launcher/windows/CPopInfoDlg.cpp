/*
 * Shows a timed notice in the bottom-right corner of the primary screen's work area, built from
 * text fetched from the notice address and checked against the record and enabled flag kept in the
 * state file. Open constructs and creates the window, and OnInitDialog runs the fetch: only a
 * notice that checks as Valid is laid out, while any other result hides the window and posts it a
 * minimise, which closes it. A shown notice stays for the shown timer. Then, while the shared
 * reappearance counter is below the notice's repeat count, it hides for the hidden timer and comes
 * back, the counter rising once per return. Every way out goes through closeNotice, which stops
 * both timers; the close command and a click write "0" to the enabled setting, and running out of
 * repeats writes "1".
 */
#include "CPopInfoDlg.h"

#include "HttpFetch.h"
#include "Paths.h"
#include "SkinImage.h"
#include "endpoints.h"
#include "launcher/messages/MessageTable.h"
#include "platform/DialogResult.h"
#include "platform/shell.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowMessages.h"
#include "settings.h"

#include <QBitmap>
#include <QColor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

// The category lets only warnings and above through by default, so the qCInfo lines below stay
// silent unless a logging rule turns them on.
Q_LOGGING_CATEGORY(lcNotice, "vek.notice", QtWarningMsg)

namespace {

// Resource ids for LoadSkinImage: picture-only has its own background and close button, and the
// other two layouts share kCloseButton.
enum SkinId : unsigned {
    kPictureBackground = 143,
    kCloseButton = 144,
    kPictureOnlyCloseButton = 145,
    kPictureOnlyBackground = 146,
    kTextBackground = 147,
};

constexpr QRgb kTitleColour = 0x132B43;
constexpr QRgb kTextColour = 0x1E272E;
constexpr QRgb kHoverColour = 0x167AEB;
constexpr int kTitleWeight = 700;

// Dialog 160 gives the link no place of its own in the picture-only layout: it sits in the band
// above the picture, left of the close button, where it hides none of the picture.
constexpr QRect kPictureOnlyMoreRect(8, 5, 42, 13);

// One count of returns for the whole process: DefaultNoticeSetup hands its address to every setup,
// and nothing here resets it, so a later notice starts from the count the earlier ones left.
int g_reappearances = 0;

// Words for the log line in fetch; the empty string is reached only by a value outside the
// enumerators.
const char* nameOf(NoticeCheck check) {
    switch (check) {
        case NoticeCheck::Valid:
            return "to show";
        case NoticeCheck::NoText:
            return "no text";
        case NoticeCheck::Dismissed:
            return "dismissed";
        case NoticeCheck::MissingSeparator:
            return "a separator missing";
        case NoticeCheck::Expired:
            return "expired";
    }
    return "";
}

// A rectangle given by its edges, the right and bottom ones just outside it.
QRect fromEdges(int left, int top, int right, int bottom) {
    // For example, fromEdges(100, 48, 280, 63) is QRect(100, 48, 180, 15), whose last column is
    // 279.
    return {left, top, right - left, bottom - top};
}

}  // namespace

// `today` reads the date at each call, not once when the setup is made.
NoticeSetup DefaultNoticeSetup() {
    NoticeSetup setup;
    setup.address = endpoints::notice();
    setup.stateFile = settings::programStatisticFilePath();
    GetProgramDataFilePath(setup.pictureFile, settings::kNoticeImageFile);
    setup.today = [] { return QDate::currentDate(); };
    setup.openLink = openInDefaultBrowser;
    setup.reappearances = &g_reappearances;
    return setup;
}

CPopInfoDlg::CPopInfoDlg(QWidget* owner, NoticeSetup setup)
    : CDlgEx(owner), m_pic(this), m_title(this), m_content(this), m_more(this), m_setup(std::move(setup)) {
    // A tool window has no taskbar entry; the notice never takes the focus from the game.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetWindowClass(this, "#32770");
    m_more.SetText(QStringLiteral("详细>>"));
    // The intervals are fixed here from the setup; the timers only start later, in OnInitDialog
    // and the timer handlers.
    m_shownTimer.setInterval(m_setup.shownFor);
    m_hiddenTimer.setInterval(m_setup.hiddenFor);
    connect(&m_shownTimer, &QTimer::timeout, this, &CPopInfoDlg::onShownTimer);
    connect(&m_hiddenTimer, &QTimer::timeout, this, &CPopInfoDlg::onHiddenTimer);
    // Title, content and the "more" link all act alike on a click: close, open the link, write
    // "0".
    for (CStaticEx* control : textControls()) {
        connect(control, &CStaticEx::clicked, this, &CPopInfoDlg::onClicked);
    }
}

std::array<CStaticEx*, 3> CPopInfoDlg::textControls() {
    return {&m_title, &m_content, &m_more};
}

// The notice is returned even when it is not to be shown, so the caller owns it either way. An
// owner that is hidden now leaves it unshown until onHiddenTimer or SW_PARENTOPENING finds the
// owner visible.
std::unique_ptr<CPopInfoDlg> CPopInfoDlg::Open(QWidget* owner, NoticeSetup setup) {
    auto notice = std::make_unique<CPopInfoDlg>(owner, std::move(setup));
    notice->Create();
    if (notice->m_check == NoticeCheck::Valid && owner && owner->isVisible()) {
        notice->showOnTop();
    }
    return notice;
}

bool CPopInfoDlg::OnInitDialog() {
    CDlgEx::OnInitDialog();
    m_check = fetch();
    if (m_check == NoticeCheck::Valid) {
        layOut();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect work = screen ? screen->availableGeometry() : QRect();
        // For example, a work area of (0, 0, 1920, 1040) and a 250×190 window put it at (1670,
        // 850).
        move(work.x() + work.width() - width(), work.y() + work.height() - height());
        qCInfo(lcNotice).noquote() << "notice" << m_fields.id << "laid out at" << geometry();
    } else {
        hide();
        // Because the minimise is posted, it arrives after the shown timer starts below, and
        // closeNotice then stops that timer again.
        PostLocalMessage(HandleOf(this), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
    m_shownTimer.start();
    return true;
}

NoticeCheck CPopInfoDlg::fetch() {
    QString text;
    if (const HttpResult fetched = HttpGetShortTextResult(m_setup.address, text, kNoticeBufferChars);
        !fetched.ok()) {
        qCInfo(lcNotice, "no notice: the fetch failed (%s)", HttpOutcomeName(fetched.outcome));
    }
    const RememberedNotice remembered{
        settings::readSetting(m_setup.stateFile, settings::program::kNoticeRecord),
        settings::readSetting(m_setup.stateFile, settings::program::kNoticeEnabled)};
    const NoticeReading reading = ReadNotice(text, remembered, m_setup.today());
    qCInfo(lcNotice, "notice: %s", nameOf(reading.check));
    if (reading.check != NoticeCheck::Valid) {
        return reading.check;
    }
    // Only a notice to show is remembered: its record is written from the raw text, and the
    // enabled flag is set to "1".
    m_fields = reading.notice;
    settings::writeSetting(m_setup.stateFile, settings::program::kNoticeRecord, NoticeRecord(text));
    writeEnabled(u"1");
    return reading.check;
}

void CPopInfoDlg::layOut() {
    if (Layout() == NoticeLayout::PictureOnly) {
        layOutPictureOnly();
    } else {
        layOutWithText(Layout() == NoticeLayout::PictureAndText);
    }
    m_title.SetTextColour(kTitleColour);
    m_title.SetWeight(kTitleWeight);
    m_content.SetTextColour(kTextColour);
    m_more.SetTextColour(kTextColour);
    for (CStaticEx* control : textControls()) {
        control->SetHoverColour(kHoverColour);
    }
    // The colour key comes last because it captures the finished window, with its geometry,
    // picture and colours all in place.
    if (Layout() == NoticeLayout::PictureOnly) {
        applyColourKey();
    }
}

void CPopInfoDlg::layOutPictureOnly() {
    SetCaptionLayout(0, 0, 0, 1, 0);
    SetSkin(LoadSkinImage(kPictureOnlyBackground), true, false, LoadSkinImage(kPictureOnlyCloseButton), {},
            {}, {}, {});
    m_pic.hide();
    m_title.hide();
    m_content.setGeometry(fromEdges(-3, 22, width(), height()));
    // The content control carries the picture and is a link, so a click anywhere on the picture
    // opens the notice's link. Fast scaling does not interpolate, so it mixes no new colours into
    // the key-colour pixels.
    m_content.SetPicture(downloadPicture(), Qt::FastTransformation);
    m_content.SetLink(true, false);
    m_more.setGeometry(kPictureOnlyMoreRect);
    // Not a link here: a click on it is a click on what lies beneath.
    m_more.setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The two text layouts differ in background, positions and how many characters of the text are
// shown; in both, every text control is made a link.
void CPopInfoDlg::layOutWithText(bool withPicture) {
    SetCaptionLayout(0, 3, 3, 3, 0);
    SetSkin(LoadSkinImage(withPicture ? kPictureBackground : kTextBackground), true, false,
            LoadSkinImage(kCloseButton), {}, {}, {}, {});
    if (withPicture) {
        m_pic.setGeometry(15, 67, 75, 80);
        m_pic.SetPicture(downloadPicture(), Qt::SmoothTransformation);
        m_title.setGeometry(fromEdges(100, 48, width() - 20, 63));
        m_content.SetText(ShownNoticeText(m_fields.text, kPictureLayoutTextChars));
        m_content.setGeometry(fromEdges(100, 68, width() - 16, 81));
        m_more.setGeometry(195, 168, 42, 13);
    } else {
        m_pic.hide();
        // The title spans the whole width here, so it is centred on it.
        m_title.SetStyle(CStaticEx::SS_CENTER);
        m_title.setGeometry(fromEdges(0, 45, width(), 60));
        m_content.SetText(ShownNoticeText(m_fields.text, kTextLayoutTextChars));
        m_content.setGeometry(fromEdges(18, 65, width() - 16, 78));
        m_more.setGeometry(195, 145, 42, 13);
    }
    m_title.SetText(m_fields.title);
    for (CStaticEx* link : textControls()) {
        link->SetLink(true, false);
    }
}

// Downloads on every call; a failed download yields a null image, so a file left by an earlier
// notice is never loaded.
QImage CPopInfoDlg::downloadPicture() const {
    // What an earlier notice left in the file is not this notice's picture.
    if (const HttpResult downloaded = HttpDownloadFileResult(m_fields.picture, m_setup.pictureFile);
        !downloaded.ok()) {
        qCInfo(lcNotice, "no picture: the download failed (%s)", HttpOutcomeName(downloaded.outcome));
        return {};
    }
    int width = 0;
    int height = 0;
    return LoadImageFile(m_setup.pictureFile, &width, &height);
}

void CPopInfoDlg::applyColourKey() {
    // IgnoreMask keeps an earlier mask from cutting the capture, so the key is found on everything
    // the window draws.
    QImage shown(size(), QImage::Format_RGB32);
    render(&shown, {}, {}, QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    // As a bitmap, the mask made in the key colour covers every other pixel.
    m_colourKeyRegion = QRegion(
        QBitmap::fromImage(shown.createMaskFromColor(QColor::fromRgb(kKeyColour).rgb(), Qt::MaskInColor)));
    // Kept so resizeEvent can put the same region back.
    setMask(m_colourKeyRegion);
}

void CPopInfoDlg::resizeEvent(QResizeEvent* event) {
    CDlgEx::resizeEvent(event);
    // The base cuts the corners again on every resize, which would undo the colour key.
    if (!m_colourKeyRegion.isEmpty()) {
        setMask(m_colourKeyRegion);
    }
}

void CPopInfoDlg::showOnTop() {
    show();
    raise();
}

// The close command writes "0" to the enabled setting, while a minimise closes the notice and
// leaves the setting alone. Every message returns 0.
qint64 CPopInfoDlg::handleMessage(quint32 message, quint64 wParam, quint64 lParam) {
    if (message == WM_SYSCOMMAND) {
        switch (wParam & 0xFFF0) {
            case SC_CLOSE:
                closeNotice();
                writeEnabled(u"0");
                break;
            case SC_MINIMIZE:
                closeNotice();
                break;
            default:
                break;
        }
    } else if (message == WM_SHOWWINDOW && lParam == SW_PARENTOPENING) {
        // Back with the main window while it still has time to show.
        if (m_shownTimer.isActive()) {
            showOnTop();
        }
    }
    return 0;
}

void CPopInfoDlg::OnCloseButton() {
    // Posted as a close command so the close button takes the same path as any other close,
    // writing "0"; reject (Esc) only closes.
    PostLocalMessage(HandleOf(this), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CPopInfoDlg::reject() {
    closeNotice();
}

void CPopInfoDlg::closeNotice() {
    // Both timers: a notice closed while it waits must not come back.
    m_shownTimer.stop();
    m_hiddenTimer.stop();
    done(IDCANCEL);
}

void CPopInfoDlg::writeEnabled(QStringView value) const {
    settings::writeSetting(m_setup.stateFile, settings::program::kNoticeEnabled, value);
}

void CPopInfoDlg::onShownTimer() {
    m_shownTimer.stop();
    // For example, with repeat 2 and the counter at 0, the notice hides and returns twice, the
    // counter reaching 2. At the third timeout 2 < 2 fails, so it closes and writes "1", three
    // showings in all.
    if (*m_setup.reappearances < m_fields.repeat) {
        m_hiddenTimer.start();
        hide();
        return;
    }
    closeNotice();
    writeEnabled(u"1");
}

void CPopInfoDlg::onHiddenTimer() {
    ++*m_setup.reappearances;
    m_hiddenTimer.stop();
    // The shown time runs even while the owner is hidden; SW_PARENTOPENING shows the notice again
    // only if that time has not run out.
    m_shownTimer.start();
    if (parentWidget() && parentWidget()->isVisible()) {
        showOnTop();
    }
}

void CPopInfoDlg::onClicked() {
    closeNotice();
    if (!m_fields.link.isEmpty() && m_setup.openLink) {
        m_setup.openLink(m_fields.link);
    }
    // "0" is written whether or not a link was opened.
    writeEnabled(u"0");
}
