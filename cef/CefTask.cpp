/*
 * Runs tasks on the application's GUI thread whatever thread id is given. Posting queues the call
 * through the QCoreApplication's event loop, delayed posting uses a precise single-shot timer, and
 * a closure task wraps a std::function. Each lambda captures the counted task reference, so the
 * task lives until it has run.
 */
#include "CefTask.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace {

class ClosureTask : public CefTask {
public:
    explicit ClosureTask(std::function<void()> closure) : m_closure(std::move(closure)) {}
    void Execute() override { m_closure(); }

private:
    std::function<void()> m_closure;
    IMPLEMENT_REFCOUNTING(ClosureTask);
};

}  // namespace

bool CefPostTask(CefThreadId, CefRefPtr<CefTask> task) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !task) {
        return false;
    }
    return QMetaObject::invokeMethod(
        application, [task] { task->Execute(); }, Qt::QueuedConnection);
}

bool CefPostDelayedTask(CefThreadId, CefRefPtr<CefTask> task, qint64 delay_ms) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !task) {
        return false;
    }
    QTimer::singleShot(std::chrono::milliseconds(delay_ms), Qt::PreciseTimer, application,
                       [task] { task->Execute(); });
    return true;
}

bool CefCurrentlyOn(CefThreadId) {
    const QCoreApplication* application = QCoreApplication::instance();
    // False before the application exists or on any thread other than the application's.
    return application && QThread::currentThread() == application->thread();
}

CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure) {
    return new ClosureTask(std::move(closure));
}
