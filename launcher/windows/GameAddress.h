#pragma once

#include <QString>

// The address a page process shows: the one the login chose, else the game hall's.
extern QString g_gameAddress;

// A page on the hall's address is the main window's hall page rather than a tab.
bool IsHallAddress(const QString& address);
