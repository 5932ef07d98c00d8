/*
 * Takes CPU time and memory figures of live processes from the text files in /proc, and the CPU
 * time of a finished child from wait4. The /proc readers go through ReadFile, which gives an empty
 * string for a file it cannot open, so a process or thread that has gone reads as having no data.
 * The figures then come back as an empty optional, which keeps "not measured" apart from a real
 * zero.
 */
#include "proc_readers.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace yaoheng::bench {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::optional<std::uint64_t> ProcessCpuNs(pid_t pid) {
  std::error_code ec;
  std::uint64_t total = 0;
  bool any = false;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream in(ReadFile(task.path().string() + "/schedstat"));
    std::uint64_t on_cpu = 0;
    // The first number in schedstat is the thread's time on a CPU; a thread that ended since the
    // listing yields no number and is skipped.
    if (in >> on_cpu) {
      total += on_cpu;
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return total;
}

std::optional<double> StatusKb(pid_t pid, const std::string& field) {
  std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      // For "VmRSS:   2048 kB" strtod starts after the colon, skips the blanks and stops at the
      // unit, giving 2048.
      return std::strtod(line.c_str() + field.size() + 1, nullptr);
    }
  }
  return std::nullopt;
}

std::vector<pid_t> WineHelpers(const std::string& prefix, pid_t server) {
  std::vector<pid_t> pids = {server};
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = ReadFile(entry.path().string() + "/cmdline");
    if (cmdline.find("explorer.exe") == std::string::npos) continue;
    const std::string environ = ReadFile(entry.path().string() + "/environ");
    // Entries in environ end in a NUL; matching it too keeps prefix /tmp/w from accepting /tmp/w2.
    if (environ.find("WINEPREFIX=" + prefix + '\0') == std::string::npos) continue;
    pids.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return pids;
}

// Forked here rather than through ChildProcess: the CPU time comes from wait4's usage of
// exactly this child.
std::optional<double> ChildCpuMs(const e2e::LaunchOptions& launch) {
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    for (const auto& [name, value] : launch.environment) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : launch.unset_environment) unsetenv(name.c_str());
    std::vector<char*> args;
    for (const std::string& a : launch.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only if execvp fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent, and 127 makes the parent return nothing.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace yaoheng::bench
