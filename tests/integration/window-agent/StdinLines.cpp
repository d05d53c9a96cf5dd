/*
 * Watches stdin through the event loop and collects its bytes in m_pending. Each complete line is
 * emitted separately, and a partial line is kept until its newline arrives. End of input stops the
 * watching and emits closed.
 */
#include "StdinLines.h"

#include <unistd.h>

StdinLines::StdinLines() : m_notifier(STDIN_FILENO, QSocketNotifier::Read) {
    connect(&m_notifier, &QSocketNotifier::activated, this, &StdinLines::readAvailable);
}

void StdinLines::readAvailable() {
    char buffer[65536];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // A read of 0 is end of input and a negative one is an error; in both cases the notifier is
    // disabled so it stops firing.
    if (count <= 0) {
        m_notifier.setEnabled(false);
        emit closed();
        return;
    }
    m_pending.append(buffer, count);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString text = QString::fromUtf8(m_pending.left(end));
        // The newline is removed together with the line, and any unterminated tail stays for the
        // next read.
        m_pending.remove(0, end + 1);
        emit line(text);
    }
}
