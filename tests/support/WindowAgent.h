#pragma once

#include "platform/WindowHandle.h"

#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable failures: gtest would print a QString as a list of QChars and a QRect as bytes. Found
// by argument-dependent lookup, so they live in Qt's (the global) namespace.
inline void PrintTo(const QString& text, std::ostream* out) {
    constexpr qsizetype kShown = 200;
    *out << '"' << text.left(kShown).toStdString() << (text.size() > kShown ? "...\"" : "\"");
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

// One window-agent process (one window, line commands; see its Commands.h); its output is kept
// line by line so tests can pick what they wait for. While a test waits for one agent, every
// other agent's output is read too: an agent blocked on a full pipe would stop answering its
// windows.
class Agent {
public:
    explicit Agent(const QString& title, const QString& className = "Agent", bool hidden = false);
    ~Agent();
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    WindowHandle handle() const { return m_handle; }
    QString id() const { return QString::number(m_handle); }

    void send(const QString& command);
    // The command's answer line, or an empty string when none came in time.
    QString ask(const QString& command, int timeoutMs = 5000);
    // Removes and returns the first line that starts with the words `words` ("msg" or
    // "msg 1029"), waiting for it; an empty string when none came in time.
    QString take(const QString& words, int timeoutMs = 5000);
    void kill();

private:
    void read(int waitMs);

    static inline QList<Agent*> s_agents;
    QProcess m_process;
    QStringList m_lines;
    WindowHandle m_handle = 0;
};

// The numbers after the first word of an answer line such as "rect 1 2 3 4" or "copydata 0 701".
QList<qint64> numbersOf(const QString& line);

// The window's rectangle in root coordinates as `asker` sees it; empty when it has none.
QRect rectOf(Agent& asker, WindowHandle window);
