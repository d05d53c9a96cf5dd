#pragma once

#include "CefSettings.h"

class QWebEngineProfile;

// Internal to cef/: the one profile every browser of the process shares, so cookies set in one
// browser (a finished external-account login) are seen by the others at once.

// Remembers the settings the profile is made with. The engine itself starts with the profile,
// when the first browser is created: a process that shows no page never pays for it. Starts
// showing the keys typed into browsers to their clients.
void PrepareProcessProfile(const CefSettings& settings);
// Made on first use on the settings' cache folder, with what every launcher page relies on;
// also starts watching the downloads of the process's browsers. Null when not
// prepared, and after ReleaseProcessProfile.
QWebEngineProfile* ProcessProfile();
void ReleaseProcessProfile();
