#pragma once

#include <string>
#include <vector>

// Starts the crash helper `helperPath` with `helperArguments` and from then on sends every fatal signal
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, and std::terminate through SIGABRT) to it before the process
// ends by that signal. False when the helper did not start; the process's handlers are then left alone. Call
// it once, before any other thread exists.
bool InstallCrashClient(const std::string& helperPath, const std::vector<std::string>& helperArguments);
