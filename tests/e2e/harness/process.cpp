#include "harness/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace yaoheng::e2e {

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      status_(other.status_),
      signal_(other.signal_),
      pid_reaped_(other.pid_reaped_) {
  other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Stop();
    pid_ = other.pid_;
    status_ = other.status_;
    signal_ = other.signal_;
    pid_reaped_ = other.pid_reaped_;
    other.pid_ = -1;
  }
  return *this;
}

ChildProcess::~ChildProcess() { Stop(); }

std::optional<ChildProcess> ChildProcess::Start(const LaunchOptions& options, std::string* error) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const std::string& name : options.unset_environment) env.erase(name);
  for (const auto& [name, value] : options.environment) env[name] = value;
  std::vector<std::string> env_entries;
  for (const auto& [name, value] : env) env_entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : env_entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options.argv;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; on success it closes unused.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    if (error != nullptr) *error = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    if (error != nullptr) *error = std::string("fork: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    setpgid(0, 0);
    // A harness that is killed (a test's timeout) takes its X server and program along.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    if (!options.output_file.empty()) {
      const int out = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
        if (out > 2) close(out);
      }
    }
    for (int fd : options.keep_open_fds) fcntl(fd, F_SETFD, 0);
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
      const int e = errno;
      (void)!write(report[1], &e, sizeof e);
      _exit(127);
    }
    execvpe(argv[0], argv.data(), envp.data());
    const int e = errno;
    (void)!write(report[1], &e, sizeof e);
    _exit(127);
  }
  close(report[1]);
  int child_errno = 0;
  const ssize_t n = read(report[0], &child_errno, sizeof child_errno);
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof child_errno)) {
    waitpid(pid, nullptr, 0);
    if (error != nullptr) {
      *error = "cannot start " + options.argv[0] + ": " + std::strerror(child_errno);
    }
    return std::nullopt;
  }
  ChildProcess child;
  child.pid_ = pid;
  return child;
}

bool ChildProcess::Reap(bool block) {
  if (pid_ < 0 || status_.has_value()) return true;
  // The child is only looked at, not reaped (WNOWAIT): while it is a zombie its number,
  // which is also its group's, cannot be handed to a new process, so the group can still
  // be signalled safely in Stop(). (pid_max is 32768 here: a number reaped early comes
  // back within minutes on a busy machine, and a late killpg then ends a stranger.)
  siginfo_t info{};
  const int r =
      waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
  if (r == 0 && info.si_pid == pid_) {
    if (info.si_code == CLD_EXITED) {
      status_ = info.si_status;
    } else {
      signal_ = info.si_status;
      status_ = 128 + info.si_status;
    }
    return true;
  }
  if (r < 0 && errno == ECHILD) {
    status_ = -1;
    pid_reaped_ = true;
    return true;
  }
  return false;
}

std::string ChildProcess::DescribeExit() const {
  if (!status_.has_value()) return "still running";
  if (signal_.has_value()) {
    return "killed by signal " + std::to_string(*signal_) + " (" + strsignal(*signal_) + ")";
  }
  if (*status_ < 0) return "exit status unknown";
  return "exit status " + std::to_string(*status_);
}

bool ChildProcess::Running() { return pid_ >= 0 && !Reap(false); }

std::optional<int> ChildProcess::WaitForExit(Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!Reap(false)) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

void ChildProcess::Stop(Clock::duration grace) {
  if (pid_ < 0) return;
  if (!Reap(false)) {
    killpg(pid_, SIGTERM);
    if (!WaitForExit(grace).has_value()) {
      killpg(pid_, SIGKILL);
      Reap(true);
    }
  }
  // Whatever the child left behind in its group goes too: the leader is still an
  // unreaped zombie, so the group's number is still this child's.
  if (!pid_reaped_) {
    killpg(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

std::optional<int> RunToCompletion(const LaunchOptions& options, Clock::duration timeout,
                                   std::string* error) {
  std::optional<ChildProcess> child = ChildProcess::Start(options, error);
  if (!child.has_value()) return std::nullopt;
  std::optional<int> status = child->WaitForExit(timeout);
  if (!status.has_value() && error != nullptr) *error = options.argv[0] + " did not finish in time";
  if (status.has_value() && *status != 0 && error != nullptr) *error = child->DescribeExit();
  return status;
}

}  // namespace yaoheng::e2e
