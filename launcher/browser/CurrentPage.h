#pragma once

#include <QString>

// The game page of this process as the favourites dialog proposes it: the page's title as the
// name and its address. Pop-ups of the page do not change it. Window thread only.
struct CurrentPage {
    QString name;
    QString address;
};

extern CurrentPage g_currentPage;
