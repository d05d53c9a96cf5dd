/*
 * Shows the notice as a label parented to the browser's window, coloured from the skin and sized
 * to cover that window. An event filter installed on that same window keeps the notice covering it
 * as it resizes.
 */
#include "RendererGoneNotice.h"

#include "SkinFont.h"

#include <QEvent>
#include <QPalette>

namespace {

// The skin's window body with its light text, and its gold accent for the link.
constexpr QRgb kBody = 0x0E1621;
constexpr QRgb kText = 0xF4F7FB;
constexpr QRgb kLink = 0xF2B33D;
constexpr int kTextPixels = 16;

}  // namespace

RendererGoneNotice::RendererGoneNotice(QWidget* browserWindow, const QString& text,
                                       std::function<void()> retry)
    : QLabel(browserWindow) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(kBody));
    colours.setColor(QPalette::WindowText, QColor(kText));
    colours.setColor(QPalette::Link, QColor(kLink));
    setPalette(colours);
    setAutoFillBackground(true);
    QFont font = SkinFont();
    font.setPixelSize(kTextPixels);
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setText(text);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Any link activation retries, whatever the link's target; the lambda takes over the function
    // that was moved in.
    connect(this, &QLabel::linkActivated, this, [retry = std::move(retry)] { retry(); });
    setGeometry(browserWindow->rect());
    browserWindow->installEventFilter(this);
    // Raised above its siblings, so other children of the browser window stay beneath it.
    raise();
    show();
}

bool RendererGoneNotice::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == parentWidget()) {
        setGeometry(parentWidget()->rect());
    }
    // The event is passed on rather than consumed, so the browser window still handles its own
    // resize.
    return QLabel::eventFilter(watched, event);
}
