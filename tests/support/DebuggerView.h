#pragma once

#include <QString>

// What lldb shows of a minidump: its "thread list" and "bt", the programs found at the paths the
// dump recorded. Empty when lldb could not be run.
QString DebuggerView(const QString& dump);
