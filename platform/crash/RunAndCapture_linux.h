#pragma once

#include <string>
#include <vector>

// Runs `program` (looked up on PATH when it holds no slash) with `arguments` and waits for it to
// end. Its standard output and standard error both land in `output`, in the order written; it
// reads from /dev/null and inherits none of this process's other files. False, with errno
// saying why, when the pipe or the process cannot be made or the program cannot be started.
// The program's exit status does not count: what it wrote is the answer either way.
bool RunAndCapture(const std::string& program, const std::vector<std::string>& arguments,
                   std::string& output);
