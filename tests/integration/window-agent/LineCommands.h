#pragma once

#include "Say.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// An agent's commands by their first word; each gets all the words of its line.
using LineCommands = QHash<QString, std::function<void(const QStringList& words)>>;

// Runs the command the line names; any other line is answered "unknown <word>".
inline void runLineCommand(const LineCommands& commands, const QString& line) {
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return;
    }
    if (const auto command = commands.constFind(words[0]); command != commands.constEnd()) {
        (*command)(words);
    } else {
        say("unknown " + words[0]);
    }
}
