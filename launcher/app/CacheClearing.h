#pragma once

#include <functional>

// Clears the game's cached data: what the player's other programs share, the Flash Player's
// stored objects and the Internet cache (cookies kept), and the feeds' images. The launcher's
// own browser data is not touched. Every failure is silent: what cannot be deleted stays, and
// the rest still goes.
void ClearCaches();

// Runs ClearCaches on a thread of its own and returns at once, so the player is told without
// waiting; `whenDone`, if any, runs on that thread afterwards. Requests may overlap harmlessly.
void StartCacheClearing(std::function<void()> whenDone = {});
