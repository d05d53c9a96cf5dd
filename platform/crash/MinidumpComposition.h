#pragma once

#include "platform/crash/CrashMessage.h"
#include "platform/crash/MinidumpImage.h"
#include "platform/crash/MinidumpSystemInfo_linux.h"
#include "platform/crash/ProcessSnapshot_linux.h"

// The whole dump of a crash: threads (the crashing one first), modules, the copied stacks, the
// exception, the machine, process times, and the process's maps, status and auxiliary vector.
// Never its environment or command line.
MinidumpImage ComposeMinidump(const CrashMessage& crash, const ProcessSnapshot& snapshot,
                              const SystemDescription& system);
