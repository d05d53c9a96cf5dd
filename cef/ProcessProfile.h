#pragma once

#include "CefSettings.h"

class QWebEngineProfile;

// Internal to cef/: the one profile every browser of the process shares, so cookies set in one
// browser (a finished external-account login) are seen by the others at once.

// Creates it on the settings' cache folder, with what every launcher page relies on; also
// starts watching the keys and downloads of the process's browsers.
QWebEngineProfile* CreateProcessProfile(const CefSettings& settings);
// Null before CreateProcessProfile and after ReleaseProcessProfile.
QWebEngineProfile* ProcessProfile();
void ReleaseProcessProfile();
