/*
 * Sets up the agent's window and answers the messages the platform layer hands to handleMessage.
 * Messages other than WM_COPYDATA are only reported. A WM_COPYDATA has its UTF-16 text reported,
 * may be held back by the stall delay, and is answered 1 or 0 depending on whether m_known already
 * held the text. paintEvent colours the window by its title.
 */
#include "AgentWindow.h"

#include "Say.h"
#include "platform/x11/WindowHandles.h"

#include <QPainter>
#include <QThread>

AgentWindow::AgentWindow(const QString& title, const QByteArray& className) {
    setWindowTitle(title);
    setGeometry(100, 50, 400, 300);
    HandleOf(this);
    SetWindowClass(this, className.constData());
}

qint64 AgentWindow::handleMessage(quint32 message, quint64 wParam, quint64 lParam) {
    if (message != WM_COPYDATA) {
        say(QStringLiteral("msg %1 %2 %3").arg(message).arg(wParam).arg(lParam));
        return 0;
    }
    const auto* data = reinterpret_cast<const CopyDataStruct*>(lParam);
    // cbData counts bytes, so halving it gives UTF-16 units and an odd last byte is dropped;
    // "hello" sent with its zero arrives as 12 bytes, which is 6 units.
    QString text = QString::fromUtf16(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
    // Reported up to its terminating zero; cbData tells whether the zero came along.
    if (const qsizetype end = text.indexOf(QChar(0)); end >= 0) {
        text.truncate(end);
    }
    say(QStringLiteral("data %1 %2 %3").arg(data->dwData).arg(data->cbData).arg(text));
    // The stall comes after the "data" line, so the test sees the report while the sender is still
    // waiting.
    if (m_stallMs > 0) {
        QThread::msleep(m_stallMs);
    }
    // A repeat is answered 0 and the set is left unchanged; refuse() fills the set beforehand, so
    // even a text's first arrival can get 0.
    if (m_known.contains(text)) {
        return 0;
    }
    m_known.insert(text);
    return 1;
}

void AgentWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The hash modulo 360 gives a hue from 0 to 359, so the same title always gets the same
    // colour.
    painter.fillRect(rect(), QColor::fromHsv(static_cast<int>(qHash(windowTitle()) % 360), 90, 230));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop, windowTitle());
}
