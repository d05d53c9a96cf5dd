#pragma once

// A thread's own stack cannot take a signal frame once it has overflowed, so the fatal-signal
// handler runs on a separate stack in every thread.

// Gives the calling thread an alternate signal stack for as long as it runs. False when none
// could be mapped.
bool GiveThreadAlternateStack();

// From now on every thread started through pthread_create gets one too, and frees it when it
// ends. The program must export pthread_create so that shared libraries' threads come here.
void GiveNewThreadsAlternateStacks();
