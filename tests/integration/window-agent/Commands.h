#pragma once

#include "LineCommands.h"

#include "AgentWindow.h"
#include "platform/x11/WindowWatcher.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The agent's line commands. Handles and numbers are decimal or 0x-hex; every command answers
// one line that starts with its own name:
//   post <handle> <msg> <w> <l>        post 1|0
//   postlocal <handle> <msg> <w> <l>   postlocal
//   keeplocal <msg>                    keeplocal
//   copydata <handle> <text> <ms>      copydata <answer> <elapsed ms>   (UTF-16 text + zero)
//   refuse <text>                      refuse
//   stall <ms>                         stall        (later WM_COPYDATA answers wait this long)
//   busy <ms>                          busy         (said first, then the agent hangs)
//   attach <handle> <x> <y>            attach 1|0   (this hidden window into that one)
//   show                               show
//   move <handle> <x> <y> <w> <h>      move 1|0
//   showwindow <handle> 0|1            showwindow 1|0
//   detach <handle> <x> <y>            detach 1|0
//   activate <handle>                  activate 1|0
//   watch <handle>                     watch 1|0
//   rect <handle>                      rect <x> <y> <w> <h>
//   mapped <handle>                    mapped 1|0
//   iswindow <handle>                  iswindow 1|0
//   tray                               tray 1|0     (the desktop has a notification area)
//   find <class> <title...>            find <handle>...
//   quit                               quit
// and whenever something arrives:
//   msg <msg> <w> <l>                  a message for the window
//   data <dwData> <cbData> <text>      a WM_COPYDATA, before it is answered
//   destroyed <handle>                 a watched window went
class Commands {
public:
    explicit Commands(AgentWindow& window);

    void run(const QString& line);

private:
    AgentWindow& m_window;
    WindowWatcher m_watcher;
    LineCommands m_table;
};
