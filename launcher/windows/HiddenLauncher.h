#pragma once

// A desktop without a notification area offers no way back to a launcher hidden by the boss
// key or the caption's button, but the key itself: starting the program again brings such a
// launcher of the same program back instead of opening a second one. True when one was shown.
bool ShowHiddenLauncher();
