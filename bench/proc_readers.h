// What the bench reads of the processes it measures: the kernel's counts in /proc and
// the usage of a child that has ended.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness/process.h"

namespace yaoheng::bench {

// The whole file, or nothing when it cannot be read.
std::string ReadFile(const std::string& path);

// CPU time of every thread of the process so far, in nanoseconds (the scheduler's own
// count: far finer than the clock ticks of /proc/PID/stat).
std::optional<std::uint64_t> ProcessCpuNs(pid_t pid);

// A figure of /proc/PID/status in kB: "VmHWM" (peak resident), "VmRSS" (resident now).
std::optional<double> StatusKb(pid_t pid, const std::string& field);
inline std::optional<double> PeakResidentKb(pid_t pid) { return StatusKb(pid, "VmHWM"); }
inline std::optional<double> ResidentKb(pid_t pid) { return StatusKb(pid, "VmRSS"); }

// Processes of a Wine prefix whose CPU counts with the program's: its server and its
// desktop.
std::vector<pid_t> WineHelpers(const std::string& prefix, pid_t server);

// Runs a short program to its end and gives its user+system CPU time in ms; nothing when
// it cannot start or does not end with status 0.
std::optional<double> ChildCpuMs(const e2e::LaunchOptions& launch);

}  // namespace yaoheng::bench
