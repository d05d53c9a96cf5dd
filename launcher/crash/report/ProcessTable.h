#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// The summary's table of running processes: ps's rows in tasklist's comma-separated columns,
// each with the process's image path added.

// What the process lister gave: its output, or why it could not be run.
struct ProcessListing {
    bool ran = false;
    int error = 0;       // errno when it did not run
    std::string output;  // ps's standard output and standard error together
};

// ps's arguments for the rows RunningProcessLines reads.
std::vector<std::string> ProcessListerArguments();

// A process's image path, empty when it has none to show.
using ImagePathLookup = std::function<std::string(pid_t pid)>;

// One line per listed process whose image path is known, each a row of quoted, comma-separated
// columns ending with that path; or the one line saying why the list could not be made.
std::vector<std::string> RunningProcessLines(const ProcessListing& listing, const ImagePathLookup& imagePath);
