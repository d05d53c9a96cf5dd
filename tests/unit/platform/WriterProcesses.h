#pragma once

#include <functional>

// Runs `writers` child processes that start writing at the same moment, each calling
// write(writer, key) for its keys 0 to keysEach - 1. True when every child ended normally with
// every write reported done.
bool RunWriterProcesses(int writers, int keysEach, const std::function<bool(int writer, int key)>& write);
