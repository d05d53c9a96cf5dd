#pragma once

#include "ProcessTable.h"
#include "platform/crash/SystemFacts_linux.h"

#include <optional>
#include <string>
#include <vector>

// The plain-text system summary written beside a minidump: what the machine is, how loaded it
// was when the crash was handled, and what else ran, in the layout the support team reads.

struct SystemSummaryFacts {
    std::optional<OsDescription> os;  // empty when the system's description could not be read
    MemoryStatus memory;
    CpuTimes cpuBefore;  // read one second before cpuAfter
    CpuTimes cpuAfter;
    long processorCount = 0;
    std::string displayAdapter;
    ProcessListing processes;
};

// The busy share of the processors' time between two readings, in whole percent; 0 when no
// time passed.
int CpuLoadPercent(const CpuTimes& before, const CpuTimes& after);

// The summary's lines, UTF-8, without line ends.
std::vector<std::string> SystemSummaryLines(const SystemSummaryFacts& facts,
                                            const ImagePathLookup& imagePath);

// The file's bytes: code page 936 with "?" for each character it lacks, every line ended by CR LF.
std::string EncodeSystemSummary(const std::vector<std::string>& lines);

// Creates `path`, or empties the file there, with mode 0600, and writes `bytes`. A symbolic
// link at `path` is refused rather than followed.
bool WriteSummaryFile(const std::string& path, const std::string& bytes);

// Gathers the facts of this machine, which takes a little over a second for the processor
// load, lists the processes with ps, and writes the summary to `path`. True when it was written.
bool WriteSystemSummary(const std::string& path);
