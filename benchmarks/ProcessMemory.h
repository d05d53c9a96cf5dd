#pragma once

#include <QList>
#include <QtGlobal>

// The memory of the engine's process trees, for the benchmarks that hold the launcher against a
// plain engine program.

// The process's proportional set size (its share of every page it maps), in KiB; 0 when gone.
qint64 PssKib(qint64 pid);

// The memory the processes hold together, each physical page counted once however many of them
// map it. Unlike PSS it does not shrink when a process outside them maps the same pages (the
// launcher's main window maps the engine's libraries too). Needs the right to read page frame
// numbers (root); -1 without it.
qint64 UniqueKib(const QList<qint64>& pids);

// The pids of a list of anything with a `pid`.
template <class Process>
QList<qint64> PidsOf(const QList<Process>& processes) {
    QList<qint64> pids;
    for (const Process& process : processes) {
        pids.append(process.pid);
    }
    return pids;
}
