/*
 * Drives window-agent child processes through their standard input and output, one line per
 * message. The constructor starts an agent and blocks until its "handle" line arrives. send writes
 * a command; take scans the buffered lines and, until one matches, reads from every live agent in
 * the shared static list, so no agent's pipe fills up. ask is send followed by take on the
 * command's first word.
 */
#include "WindowAgent.h"

#include <QDeadlineTimer>

Agent::Agent(const QString& title, const QString& className, bool hidden) {
    QStringList arguments{title, className};
    if (hidden) {
        arguments << "hidden";
    }
    m_process.start(QStringLiteral(VEK_WINDOW_AGENT), arguments);
    m_process.waitForStarted();
    s_agents.append(this);
    // The second word of "handle 123" is the id; with no handle line in time, the empty string
    // gives 0.
    m_handle = take("handle").section(' ', 1).toUInt();
}

Agent::~Agent() {
    s_agents.removeOne(this);
    kill();
}

void Agent::send(const QString& command) {
    m_process.write(command.toUtf8() + '\n');
    m_process.waitForBytesWritten();
}

QString Agent::ask(const QString& command, int timeoutMs) {
    send(command);
    return take(command.section(' ', 0, 0), timeoutMs);
}

QString Agent::take(const QString& words, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            // Whole words only: "msg 10" must not take "msg 1029 ...".
            if (m_lines[i] == words || m_lines[i].startsWith(words + ' ')) {
                return m_lines.takeAt(i);
            }
        }
        if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
            return {};
        }
        for (Agent* agent : std::as_const(s_agents)) {
            // Only this agent waits, up to 10 ms; the others are drained without blocking.
            agent->read(agent == this ? 10 : 0);
        }
    }
}

void Agent::kill() {
    m_process.kill();
    m_process.waitForFinished();
}

void Agent::read(int waitMs) {
    m_process.waitForReadyRead(waitMs);
    while (m_process.canReadLine()) {
        // chopped(1) drops the newline that ends each complete line.
        m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
    }
}

QList<qint64> numbersOf(const QString& line) {
    QList<qint64> numbers;
    for (const QString& word : line.split(' ').mid(1)) {
        numbers << word.toLongLong();
    }
    return numbers;
}

QRect rectOf(Agent& asker, WindowHandle window) {
    const QList<qint64> n = numbersOf(asker.ask(QStringLiteral("rect %1").arg(window)));
    // Anything but four numbers, such as an empty answer after a timeout, gives an empty QRect.
    return n.size() == 4 ? QRect(n[0], n[1], n[2], n[3]) : QRect();
}
