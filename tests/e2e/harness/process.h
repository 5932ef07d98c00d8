// A child process the harness starts and ends: Xvfb, the program under test, Wine's tools.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace yaoheng::e2e {

using Clock = std::chrono::steady_clock;

struct LaunchOptions {
  std::vector<std::string> argv;
  std::map<std::string, std::string> environment;  // set on top of this process's own
  std::vector<std::string> unset_environment;
  std::string working_directory;   // empty: this process's
  std::string output_file;         // empty: inherit stdout/stderr; else both go there
  std::vector<int> keep_open_fds;  // descriptors the child inherits
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess();  // ends the child's process group if it still runs

  // The child leads a process group of its own so that everything it starts ends with it.
  static std::optional<ChildProcess> Start(const LaunchOptions& options, std::string* error);

  pid_t pid() const { return pid_; }
  bool Running();
  // Exit status 0-255; a child killed by a signal gives 128 + the signal number.
  std::optional<int> WaitForExit(Clock::duration timeout);
  std::optional<int> exit_status() const { return status_; }
  // "exit status N" or "killed by signal N (name)", for a failure's message.
  std::string DescribeExit() const;
  // SIGTERM to the group, then SIGKILL when it has not gone within the grace time.
  void Stop(Clock::duration grace = std::chrono::seconds(2));

 private:
  bool Reap(bool block);
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::optional<int> signal_;
  bool pid_reaped_ = false;  // reaped elsewhere: the number may already be another's
};

// Runs to completion (with a deadline) and gives the exit status, or nullopt on timeout.
// When it fails or ends with a status other than 0, `error` says how.
std::optional<int> RunToCompletion(const LaunchOptions& options, Clock::duration timeout,
                                   std::string* error);

}  // namespace yaoheng::e2e
