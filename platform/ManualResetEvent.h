#pragma once

#include <condition_variable>
#include <mutex>

// An unnamed manual-reset event: once set it stays set, releasing every waiter, until reset.
class ManualResetEvent {
public:
    void set();
    void reset();
    void wait();
    bool isSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};
