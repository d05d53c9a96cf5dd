/*
 * Polls a condition against a Qt deadline timer, sleeping between tries.
 */
#include "WaitUntil.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition()) {
            return true;
        }
        // The sleep is capped at the time left: with 7 ms left and pollMs 20, it sleeps 7.
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 0, pollMs)));
    }
    return condition();
}
