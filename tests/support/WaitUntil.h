#pragma once

#include <functional>

// Polls `condition` until it holds, sleeping `pollMs` between polls so that the programs under
// test get the processors; false when it still does not hold once `timeoutMs` have passed. The
// condition is asked once more at the deadline, so a slow last poll is not lost.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000, int pollMs = 20);
