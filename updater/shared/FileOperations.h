#pragma once

#include <functional>
#include <utility>

// Counts the changes an install makes outside its temporary folder, telling an observer
// before and after each one, so a test can end the process at any point between them.
class FileOperations {
public:
    explicit FileOperations(std::function<void(int operation)> observer) : m_observer(std::move(observer)) {}

    // Runs one change, announced before and after; returns its result.
    bool run(const std::function<bool()>& change);
    int count() const { return m_next; }

private:
    void announce();

    std::function<void(int operation)> m_observer;
    int m_next = 0;
};
