/*
 * Frameless dialog that draws its own caption and border from a skin image and acts as a title bar
 * itself. hitTest sorts points into HT codes. A press followed by a pointer move hands a move or
 * resize to the window manager through StartSystemDrag, or drags the window by hand when that is
 * refused. A double click toggles maximise. OnInitDialog runs once, through Create on first show,
 * and records the work-area size and a centred restore rectangle. The skin is rendered into
 * m_skinCache, rebuilt when m_skinDirty is set or the size changes.
 */
#include "CDlgEx.h"

#include "CBtnEx.h"
#include "HitTest.h"
#include "SkinFont.h"
#include "SkinPainter.h"
#include "platform/DialogResult.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowQueries.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kIconSize = 16;

// Resize codes map to their edges. Every other code maps to no edges, which mouseMoveEvent treats
// as a move.
Qt::Edges edgesOf(int hit) {
    switch (hit) {
        case HTLEFT:
            return Qt::LeftEdge;
        case HTRIGHT:
            return Qt::RightEdge;
        case HTTOP:
            return Qt::TopEdge;
        case HTTOPLEFT:
            return Qt::TopEdge | Qt::LeftEdge;
        case HTTOPRIGHT:
            return Qt::TopEdge | Qt::RightEdge;
        case HTBOTTOM:
            return Qt::BottomEdge;
        case HTBOTTOMLEFT:
            return Qt::BottomEdge | Qt::LeftEdge;
        case HTBOTTOMRIGHT:
            return Qt::BottomEdge | Qt::RightEdge;
        default:
            return {};
    }
}

}  // namespace

CDlgEx::CDlgEx(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
    // paintEvent covers every pixel, either from the palette or from the full-size skin cache.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CDlgEx::~CDlgEx() = default;

bool CDlgEx::OnInitDialog() {
    const QRect work = workArea();
    m_maxWidth = work.width();
    m_maxHeight = work.height();
    const int w = work.width();
    const int h = work.height();
    // For a 1920x1080 work area at 0,0 this is (240,135) to (1679,944): 1440x810, centred.
    m_restoreRect = QRect(QPoint(work.left() + w / 8, work.top() + h / 8),
                          QPoint(work.left() + w - w / 8 - 1, work.top() + h - h / 8 - 1));
    return true;
}

void CDlgEx::Create() {
    // Every show calls Create, and this guard keeps initialisation to the first one.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}

void CDlgEx::showEvent(QShowEvent* event) {
    Create();
    QDialog::showEvent(event);
}

QRect CDlgEx::workArea() const {
    const QScreen* screen = this->screen();
    // With no screen, the size recorded at initialisation stands in for the work area.
    return screen ? screen->availableGeometry() : QRect(0, 0, m_maxWidth, m_maxHeight);
}

void CDlgEx::SetCaptionLayout(int captionHeight, int border, int btnRightMargin, int btnTop, int btnGap) {
    // SetSkin places the buttons and skinImage paints with these values, so they need to be set
    // first.
    m_captionHeight = captionHeight;
    m_border = border;
    m_btnRightMargin = btnRightMargin;
    m_btnTop = btnTop;
    m_btnGap = btnGap;
}

bool CDlgEx::SetSkin(const QImage& background, bool resizeToImage, bool nineSlice, const QImage& closeImage,
                     const QImage& overlayImage, const QImage& minimizeImage, const QImage& maximizeImage,
                     const QImage& restoreImage) {
    m_nineSlice = nineSlice;
    m_bgImage = background;
    m_overlayImage = overlayImage;
    m_skinDirty = true;
    int width = this->width();
    if (resizeToImage && !background.isNull()) {
        resize(background.size());
        width = background.width();
    }
    applyCornerRegion();

    // Buttons are laid out from right to left: close, then maximise, then minimise, each m_btnGap
    // left of the one before.
    int x = width - m_btnRightMargin;
    if (!closeImage.isNull()) {
        m_btnClose = createCaptionButton(closeImage, x, kCloseCommand, QStringLiteral("关闭"));
    }
    if (!maximizeImage.isNull()) {
        x = (m_btnClose ? m_btnClose->x() : x) - m_btnGap;
        m_btnMax = createCaptionButton(maximizeImage, x, kMaximizeCommand, QStringLiteral("最大化"));
        m_maxImage = maximizeImage;
        m_restoreImage = restoreImage;
    }
    if (!minimizeImage.isNull()) {
        const CBtnEx* left = m_btnMax ? m_btnMax.get() : m_btnClose.get();
        x = (left ? left->x() : x) - m_btnGap;
        m_btnMin = createCaptionButton(minimizeImage, x, kMinimizeCommand, QStringLiteral("最小化"));
    }
    update();
    return true;
}

std::unique_ptr<CBtnEx> CDlgEx::createCaptionButton(const QImage& image, int right, int command,
                                                    const QString& tip) {
    auto button = std::make_unique<CBtnEx>(this);
    // The strip holds four frames side by side, so a frame is a quarter of the width and the full
    // height.
    const int frameWidth = image.width() / 4;
    button->setGeometry(right - frameWidth, m_btnTop, frameWidth, image.height());
    button->SetImage(image, false, false);
    button->SetToolTip(tip);
    switch (command) {
        case kCloseCommand:
            connect(button.get(), &CBtnEx::clicked, this, [this] { OnCloseButton(); });
            break;
        case kMinimizeCommand:
            connect(button.get(), &CBtnEx::clicked, this, [this] { OnMinimizeButton(); });
            break;
        default:
            connect(button.get(), &CBtnEx::clicked, this, [this] { ToggleMaximize(); });
            break;
    }
    button->show();
    return button;
}

void CDlgEx::SetTitle(const QString& text) {
    setWindowTitle(text);
    m_skinDirty = true;
    const int fontHeight = QFontMetrics(SkinFont(m_titleWeight)).height();
    // For example, caption height 30 gives top 9, so the invalidated band starts at y 7. A height
    // below 11, such as -1, falls back to 6.
    int top = (m_captionHeight + 1 - 12) / 2;
    if (top < 0) {
        top = 6;
    }
    update(QRect(titleLeft(), top - 2, width() - titleLeft(), fontHeight));
}

void CDlgEx::InvalidateCaptionButtons() {
    for (CBtnEx* button : {m_btnClose.get(), m_btnMax.get(), m_btnMin.get()}) {
        if (button) {
            button->update();
        }
    }
}

void CDlgEx::accept() {
    // The dialog's result codes come from DialogResult.
    done(IDOK);
}

void CDlgEx::reject() {
    done(IDCANCEL);
}

void CDlgEx::OnCloseButton() {
    // Queued, so the close runs from the event loop after the button's clicked handler has
    // returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CDlgEx::OnMinimizeButton() {
    QMetaObject::invokeMethod(this, &QWidget::showMinimized, Qt::QueuedConnection);
}

bool CDlgEx::ToggleMaximize() {
    if (m_maximised) {
        // Goes back to the rectangle recorded at the last maximise or caption press.
        setGeometry(m_restoreRect);
    } else {
        // Back, later, to wherever the window is now, however it got there (a window manager
        // moves windows by its own keys and gestures too). A window not on the screen yet
        // keeps the rectangle it started with.
        if (isVisible() && !isMinimized()) {
            m_restoreRect = rectOnScreen();
        }
        QRect work = workArea();
        // For example, work width 1920 with m_maxWidth 1600 gives an inset of 160 on each side.
        // OnInitDialog sets m_maxWidth to the full width, so normally there is no inset.
        if (m_maxWidth < work.width()) {
            const int inset = (work.width() - m_maxWidth) / 2;
            work.adjust(inset, 0, -inset, 0);
        }
        if (m_maxHeight < work.height()) {
            const int inset = (work.height() - m_maxHeight) / 2;
            work.adjust(0, inset, 0, -inset);
        }
        setGeometry(work);
    }
    // Cancels any press that was waiting to become a drag.
    m_dragHit = HTCLIENT;
    // Given the state being entered, because m_maximised flips only below.
    UpdateMaximizeButton(!m_maximised);
    if (m_btnMax) {
        m_btnMax->ResetTracking();
    }
    m_maximised = !m_maximised;
    return m_maximised;
}

void CDlgEx::UpdateMaximizeButton(bool maximised) {
    if (!m_btnMax) {
        return;
    }
    m_btnMax->SetImage(maximised ? m_restoreImage : m_maxImage, false, false);
    m_btnMax->SetToolTip(maximised ? QStringLiteral("还原") : QStringLiteral("最大化"));
}

int CDlgEx::hitTest(QPoint point) const {
    const int x = point.x();
    const int y = point.y();
    const int cw = width();
    const int ch = height();
    const int b = m_border;
    const int c = m_captionHeight;
    // A caption height of -1 makes the whole height caption.
    const bool inCaption = c == -1 || (y >= 0 && y < c);
    if (m_maximised) {
        // A maximised window neither moves nor resizes from its edges.
        return HTCLIENT;
    }
    if (!m_resizable) {
        return inCaption ? HTCAPTION : HTCLIENT;
    }
    const bool top = y >= 0 && y < b;
    const bool bottom = y >= ch - b && y < ch;
    // Corners test the side columns against bands of border width at top and bottom. With border 4
    // on a 400x300 dialog, (2,298) is HTBOTTOMLEFT.
    if (x >= 0 && x < b) {
        return top ? HTTOPLEFT : (bottom ? HTBOTTOMLEFT : HTLEFT);
    }
    if (x >= cw - b && x < cw) {
        return top ? HTTOPRIGHT : (bottom ? HTBOTTOMRIGHT : HTRIGHT);
    }
    // The top grip is a fixed three pixels, whatever the border.
    if (y >= 0 && y < 3) {
        return HTTOP;
    }
    // Reached only with y of 3 or more, below the top grip.
    if (c == -1 || y < c) {
        return HTCAPTION;
    }
    return bottom ? HTBOTTOM : HTCLIENT;
}

void CDlgEx::applyCornerRegion() {
    if (m_bgImage.isNull()) {
        clearMask();
        return;
    }
    setMask(CornerRegion(m_bgImage, size()));
}

int CDlgEx::titleLeft() const {
    // For example, border 4 with an icon gives 4 + 5 + 16 = 25.
    return m_border + 5 + (testAttribute(Qt::WA_SetWindowIcon) ? kIconSize : 0);
}

const QImage& CDlgEx::skinImage() {
    if (m_skinDirty || m_skinCache.size() != size()) {
        // Reallocated only when the size changes; a dirty cache of the right size is repainted in
        // place.
        if (m_skinCache.size() != size()) {
            m_skinCache = QImage(size(), QImage::Format_RGB32);
        }
        // A nine-slice covers every pixel; a plain image may leave some unpainted.
        if (!m_nineSlice) {
            m_skinCache.fill(Qt::black);
        }
        QPainter painter(&m_skinCache);
        PaintSkin(painter, m_bgImage, size(), {m_border, m_captionHeight, m_nineSlice != 0});
        if (!m_overlayImage.isNull()) {
            painter.drawImage(width() - m_btnRightMargin - m_overlayImage.width(), m_btnTop, m_overlayImage);
        }
        const int band = m_captionHeight;
        if (testAttribute(Qt::WA_SetWindowIcon)) {
            // For example, band 30 gives an icon top of 7.
            const int iconTop = band == -1 ? 6 : (band - 15) / 2;
            painter.drawPixmap(m_border, iconTop, windowIcon().pixmap(kIconSize, kIconSize));
        }
        // For example, band 30 gives 9, and the baseline is 9 − 2 + ascent. A band below 11 falls
        // back to 6.
        int textTop = (band - 11) / 2;
        if (textTop < 0) {
            textTop = 6;
        }
        const QFont font = SkinFont(m_titleWeight);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(m_titleColour));
        painter.drawText(titleLeft(), textTop - 2 + QFontMetrics(font).ascent(), windowTitle());
        m_skinDirty = false;
    }
    return m_skinCache;
}

void CDlgEx::eraseBackground(QPainter& painter) {
    // Draws nothing when there is no skin, leaving the painter's target as it was.
    if (!m_bgImage.isNull()) {
        painter.drawImage(0, 0, skinImage());
    }
}

void CDlgEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_bgImage.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawImage(0, 0, skinImage());
}

void CDlgEx::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_bgImage.isNull()) {
        // Without a skin there is no mask, cache or button layout to redo.
        return;
    }
    applyCornerRegion();
    m_skinDirty = true;
    update();
    // Keeps the buttons at the same distance from the right edge after a change of width.
    anchorCaptionButtons(width());
}

QRect CDlgEx::rectOnScreen() const {
    // The window manager may have moved the window without Qt having heard yet: the server
    // knows where it is.
    const QRect onScreen = WindowRect(HandleOf(const_cast<CDlgEx*>(this)));
    // WindowRect gives an invalid rectangle when it cannot answer, for instance with no X
    // connection.
    return onScreen.isValid() ? onScreen : geometry();
}

void CDlgEx::anchorCaptionButtons(int clientWidth) {
    int x = clientWidth - m_btnRightMargin;
    for (CBtnEx* button : {m_btnClose.get(), m_btnMax.get(), m_btnMin.get()}) {
        if (button) {
            button->move(x - button->width(), button->y());
            x -= button->width() + m_btnGap;
        }
    }
}

void CDlgEx::mousePressEvent(QMouseEvent* event) {
    // Only a left press can start a move or resize; other buttons are handled as client presses.
    const int hit = event->button() == Qt::LeftButton ? hitTest(event->position().toPoint()) : HTCLIENT;
    if (hit == HTCLIENT) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The move or resize starts once the pointer moves with the button held: a press alone
    // moves nothing. A window manager given the drag at once would take the second click of a
    // double click for the end of a move, and the press that follows a double click arrives
    // after it with the position from before the window was restored.
    m_dragHit = hit;
    m_dragStarted = false;
    m_pressPosition = event->globalPosition().toPoint();
    m_dragOffset = event->position().toPoint();
    // hitTest answers HTCLIENT while maximised, so this always records a normal-size rectangle.
    m_restoreRect = rectOnScreen();
}

void CDlgEx::mouseMoveEvent(QMouseEvent* event) {
    // Also passes on moves made after the left button has been released.
    if (m_dragHit == HTCLIENT || !(event->buttons() & Qt::LeftButton)) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint pointer = event->globalPosition().toPoint();
    if (!m_dragStarted) {
        // For example, with a start distance of 10, a move of 6 right and 3 down (9) does not
        // start a drag yet.
        if ((pointer - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        m_dragStarted = true;
        const Qt::Edges edges = edgesOf(m_dragHit);
        // From the press, so the window follows the pointer as if held from there.
        const bool systemTookIt = StartSystemDrag(HandleOf(this), m_pressPosition, edges);
        // Without a window manager that moves windows, the caption is dragged by hand.
        m_dragByHand = !systemTookIt && !edges;
    }
    if (m_dragByHand) {
        // Keeps the point that was pressed under the pointer.
        move(pointer - m_dragOffset);
    }
}

void CDlgEx::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragHit != HTCLIENT) {
        m_dragHit = HTCLIENT;
        m_dragByHand = false;
        // Where the drag left the window, which a window manager that did it may not have told
        // Qt yet.
        if (m_dragStarted && !m_maximised) {
            m_restoreRect = rectOnScreen();
        }
    }
    QDialog::mouseReleaseEvent(event);
}

void CDlgEx::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Only the caption of a resizable, normal-size window maximises on a double click. Its
        // resize borders do not, and neither does a fixed-size dialog.
        if (!m_maximised && m_resizable && hitTest(point) == HTCAPTION) {
            ToggleMaximize();
            return;
        }
        const bool inBand = m_captionHeight == -1 || (point.y() >= 0 && point.y() < m_captionHeight);
        // hitTest gives HTCLIENT while maximised, so the caption band is tested directly instead.
        if (m_maximised && inBand) {
            ToggleMaximize();
        }
    }
    // Reached for every double click except one that maximised, so restoring also lets QDialog see
    // the event.
    QDialog::mouseDoubleClickEvent(event);
}
