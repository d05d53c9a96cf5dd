#pragma once

// Libraries loaded after the crash handlers (the browser engine among them) may install fatal-
// signal handlers of their own, which would take crashes away from the crash helper. Once
// guarded, a request to change the handler of a guarded signal is accepted and ignored; the
// program must export sigaction and signal so that shared libraries' calls come here.

// Guards `signals` from now on. Call once, after installing their handlers.
void GuardSignalHandlers(const int* signals, int count);

// Lets the calling process change the guarded handlers again: the crash handler's own way out.
// async-signal-safe.
void ReleaseSignalHandlers();
