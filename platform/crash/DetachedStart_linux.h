#pragma once

#include <string>
#include <vector>

// Starts `program` with `arguments` at the lowest priority, in a session of its own, with its
// standard streams on /dev/null and none of this process's other files, and does not wait for
// it. False when it could not be started.
bool StartDetachedAtIdle(const std::string& program, const std::vector<std::string>& arguments);
