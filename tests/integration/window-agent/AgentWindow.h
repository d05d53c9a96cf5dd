#pragma once

#include "platform/x11/MessageTarget.h"

#include <QSet>
#include <QString>
#include <QWidget>

// The agent's one window. It reports every message it receives and answers WM_COPYDATA as the
// main window answers an account: 1 the first time a text comes, 0 for a text it already has.
class AgentWindow : public QWidget, public MessageTarget {
public:
    AgentWindow(const QString& title, const QByteArray& className);

    qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) override;

    void refuse(const QString& text) { m_known.insert(text); }
    // Each later WM_COPYDATA is reported at once but answered only after this long, so a test
    // knows the sender is waiting.
    void stallAnswers(int milliseconds) { m_stallMs = milliseconds; }

protected:
    // Its title on a colour of its own, so a screenshot tells the processes' windows apart.
    void paintEvent(QPaintEvent* event) override;

private:
    QSet<QString> m_known;
    int m_stallMs = 0;
};
