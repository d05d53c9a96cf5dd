#pragma once

#include "LineCommands.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class MyCefView;

// The agent's line commands. <id> is a browser's identifier, 0 for the oldest one open; every
// command answers one line that starts with its own name ("none" in place of the rest when
// there is no such browser):
//   load <id> <url>                load
//   reload <id>                    reload
//   reloadnocache <id>             reloadnocache
//   stop <id>                      stop
//   close <id> [force]             close
//   mute <id> 0|1                  mute <muted now 0|1>
//   muted <id>                     muted 0|1
//   js <id> <script...>            js <result>        (main frame, when the script has run)
//   html <id>                      html <document>    (as the engine serialises it)
//   text <id>                      text <visible text>
//   focus <id>                     focus 1|0          (once the page has the keyboard, 3 s at most)
//   window <id>                    window <x> <y> <w> <h>   (the browser on the screen)
//   menus                          menus <context menus showing>
//   toplevels                      toplevels <windows showing>
//   view                           view <id of the browser the game view follows, 0 for none>
//   quit                           quit
// Multi-line answers come on one line, "\n" for each line break.
class Commands {
public:
    // `gameView` is the game page's view, when the agent hosts one.
    explicit Commands(MyCefView* gameView);

    void run(const QString& line);

private:
    MyCefView* m_gameView;
    LineCommands m_table;
};
