#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

// Whole lines from stdin as the event loop gets them; commands may arrive in pieces or many
// at once.
class StdinLines : public QObject {
    Q_OBJECT

public:
    StdinLines();

signals:
    void line(const QString& text);
    // The test went away.
    void closed();

private:
    void readAvailable();

    QSocketNotifier m_notifier;
    QByteArray m_pending;
};
