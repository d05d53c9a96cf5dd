#pragma once

#include "CrashMessage.h"

#include <chrono>

// The two ends of the crash hand-over: a sequenced-packet socket pair between a process and
// the crash helper it started.
namespace crash_handover {

// The helper's end is this descriptor in the helper.
inline constexpr int kHelperDescriptor = 3;
inline constexpr char kDone = 'D';

// Helper side. Waits for the crash of `parent`. False when the parent ended without one (the socket closed).
// Packets from processes forked from it without exec are acknowledged and passed over.
bool AwaitCrash(pid_t parent, CrashMessage& message);
// Lets the crashed process go on to its end.
void Acknowledge();
// True once `pid` has ended, false when it still runs after `timeout`.
bool AwaitProcessEnd(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace crash_handover
