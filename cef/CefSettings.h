#pragma once

#include "CefBase.h"

// The runtime's log levels; only ERROR and above are wanted by the launcher.
enum cef_log_severity_t {
    LOGSEVERITY_DEFAULT = 0,
    LOGSEVERITY_VERBOSE = 1,
    LOGSEVERITY_INFO = 2,
    LOGSEVERITY_WARNING = 3,
    LOGSEVERITY_ERROR = 4,
    LOGSEVERITY_FATAL = 5,
    LOGSEVERITY_DISABLE = 99,
};

// The fields the launcher sets; zero and empty mean the runtime's defaults.
struct CefSettings {
    int no_sandbox = 0;
    // The engine always runs on the application's GUI thread, whatever this says.
    int multi_threaded_message_loop = 0;
    CefString log_file;
    int log_severity = LOGSEVERITY_DEFAULT;
    CefString locale;
    CefString accept_language_list;
    CefString cache_path;
    CefString root_cache_path;
};

// The process's own arguments.
struct CefMainArgs {
    int argc = 0;
    char** argv = nullptr;
};
