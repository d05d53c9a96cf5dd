#pragma once

#include "platform/crash/CrashMessage.h"
#include "platform/crash/MinidumpFormat.h"
#include "platform/crash/ProcessSnapshot_linux.h"

// The registers of the crashing thread at the fault, from its signal frame. The frame lacks
// ss, ds and es; they come from what ptrace read of the same thread, when it could.
minidump::ContextAmd64 ContextAtSignal(const CrashMessage& crash, const ThreadSnapshot& thread);

// The registers of any other thread, as ptrace read them.
minidump::ContextAmd64 ContextFromPtrace(const ThreadSnapshot& thread);
