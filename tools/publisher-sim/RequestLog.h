#pragma once

#include <httplib.h>

#include <fstream>
#include <mutex>
#include <string>

// One JSON object a line per request, flushed at once: tests read the file while the
// simulator runs, and every role's server thread writes to it. "monotonicNs" is when the
// answer was ready, on CLOCK_MONOTONIC.
class RequestLog {
public:
    // False when the file cannot be opened for appending.
    bool open(const std::string& file);
    // Does nothing when no file was opened.
    void record(const std::string& role, const httplib::Request& request, int status);

private:
    std::mutex m_mutex;
    std::ofstream m_stream;
};
