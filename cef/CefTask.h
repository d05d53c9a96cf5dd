#pragma once

#include "CefBase.h"

#include <functional>

enum CefThreadId { TID_UI = 0 };

// Work to run on one of the engine's threads.
class CefTask : public virtual CefBaseRefCounted {
public:
    virtual void Execute() = 0;
};

// The engine's UI thread is the application's GUI thread: a posted task runs there from its
// event loop, after whatever is running now. False when there is no application to run it.
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task);
// The same once `delay_ms` milliseconds have passed.
bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, qint64 delay_ms);
bool CefCurrentlyOn(CefThreadId threadId);
// A task that runs `closure`; whatever the closure captures lives until the task is gone.
CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure);
