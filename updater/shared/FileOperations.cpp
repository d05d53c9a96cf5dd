/*
 * Numbers each announcement in order, so one change takes two consecutive numbers, one before and
 * one after.
 */
#include "FileOperations.h"

bool FileOperations::run(const std::function<bool()>& change) {
    announce();
    const bool done = change();
    announce();
    return done;
}

void FileOperations::announce() {
    if (m_observer) {
        m_observer(m_next);
    }
    ++m_next;
}
