/*
 * Opens a Wine prefix for a single user at a time and shuts it down again. Open takes an exclusive
 * lock on a file beside the prefix, then runs the prefix script twice, once to learn the
 * environment and once to make the prefix, and returns an object when both succeed. The lock
 * descriptor lives as long as the object. On destruction the wineserver is ended before the lock
 * goes, so the next holder doesn't meet a server that is still shutting down.
 */
#include "harness/wine_prefix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness/process.h"

namespace yaoheng::e2e {
namespace {

// The last lines of a log, for a failure's message.
std::string Tail(const std::string& path, std::size_t max_chars = 4000) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  if (all.size() > max_chars) all = "..." + all.substr(all.size() - max_chars);
  return all;
}

// Compares device and inode, so two different paths to one file still match. A descriptor number
// that isn't open makes fstat fail and counts as no match.
bool SameFile(int fd, const std::string& path) {
  struct stat a {
  }, b{};
  return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

std::vector<std::string> WineCommand(std::vector<std::string> command) {
  // Goes in front, so {"wine", "a.exe"} becomes {"setarch", "--addr-no-randomize", "wine",
  // "a.exe"}.
  command.insert(command.begin(), {"setarch", "--addr-no-randomize"});
  return command;
}

std::unique_ptr<WinePrefix> WinePrefix::Open(const std::string& path, const std::string& log,
                                             std::string* error, int dpi,
                                             const std::string& locale) {
  // Without the locale, Wine would run as an English system whatever LANG says.
  if (!std::filesystem::is_directory(std::string(YAOHENG_E2E_LOCALES) + "/" + locale)) {
    if (error != nullptr) *error = "no locale " + locale + " in " + YAOHENG_E2E_LOCALES;
    return nullptr;
  }
  std::unique_ptr<WinePrefix> prefix(new WinePrefix(path, locale));
  std::error_code ec;
  // A failure here isn't reported on its own; it shows when the lock file can't be opened below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string lock = path + ".lock";
  // A caller that holds the lock already (a release test around the whole install) hands
  // its descriptor down; the lock of that open file is granted again at once.
  if (const char* inherited = std::getenv("YAOHENG_WINE_LOCK_FD")) {
    const int fd = std::atoi(inherited);
    // flock belongs to the open file, which a duplicate shares. Opening the path afresh would make
    // a second open file, and the flock below would then wait for the caller's own lock.
    if (SameFile(fd, lock)) prefix->lock_fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  }
  if (prefix->lock_fd_ < 0)
    prefix->lock_fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // Blocks without a time limit until another holder lets go.
  if (prefix->lock_fd_ < 0 || flock(prefix->lock_fd_, LOCK_EX) != 0) {
    if (error != nullptr) *error = "cannot lock the Wine prefix " + path;
    return nullptr;
  }
  if (!prefix->ReadEnvironment(log, error) || !prefix->Prepare(log, dpi, error)) return nullptr;
  return prefix;
}

WinePrefix::~WinePrefix() {
  if (lock_fd_ < 0) return;
  // With no environment read, there is nothing to point wineserver at this prefix, so it isn't
  // called.
  if (!stopped_ && !environment_.empty()) StopServer("/dev/null");
  close(lock_fd_);  // releases the lock (unless a caller above still holds it)
}

std::map<std::string, std::string> WinePrefix::ScriptEnvironment() const {
  return {{"YAOHENG_WINE_LANG", locale_}, {"YAOHENG_WINE_LOCALES", YAOHENG_E2E_LOCALES}};
}

bool WinePrefix::ReadEnvironment(const std::string& log, std::string* error) {
  const std::string listing = log + ".env";
  std::filesystem::remove(listing);
  LaunchOptions env;
  env.argv = {YAOHENG_WINE_PREFIX_SCRIPT, "env", path_};
  env.environment = ScriptEnvironment();
  env.output_file = listing;
  std::string why;
  // A run that yields no exit status counts as a failure, like a nonzero one.
  if (RunToCompletion(env, std::chrono::seconds(30), &why).value_or(1) != 0) {
    if (error != nullptr) *error = "cannot read the Wine environment: " + why;
    return false;
  }
  std::ifstream in(listing);
  for (std::string line; std::getline(in, line);) {
    // Splits at the first '=', so "A=b=c" gives A the value "b=c"; lines without one are skipped.
    const auto eq = line.find('=');
    if (eq != std::string::npos) environment_[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return !environment_.empty();
}

bool WinePrefix::Prepare(const std::string& log, int dpi, std::string* error) {
  // Made as every other user of a prefix makes it, under the lock held here.
  LaunchOptions make;
  make.argv = {YAOHENG_WINE_PREFIX_SCRIPT, "make", path_};
  make.environment = ScriptEnvironment();
  make.environment["YAOHENG_WINE_DPI"] = std::to_string(dpi);
  make.environment["YAOHENG_WINE_LOCK_FD"] = std::to_string(lock_fd_);
  // The descriptor is close-on-exec, so the number passed above means something to the script only
  // if it is kept open here.
  make.keep_open_fds = {lock_fd_};
  make.output_file = log;
  std::string why;
  const std::optional<int> status = RunToCompletion(make, std::chrono::minutes(5), &why);
  // An empty optional also differs from 0, so a run without a status lands here too.
  if (status != 0) {
    if (error != nullptr) {
      *error = "the Wine prefix " + path_ + " could not be made (" + why + "):\n" + Tail(log);
    }
    return false;
  }
  return true;
}

void WinePrefix::StopServer(const std::string& log) {
  LaunchOptions kill;
  kill.argv = {"wineserver", "-k"};
  kill.environment = Environment();
  kill.output_file = log;
  std::string ignored;
  // Both results are ignored, as the server may be gone already. The first call asks it to end,
  // the second waits until it has.
  RunToCompletion(kill, std::chrono::seconds(30), &ignored);
  kill.argv = {"wineserver", "--wait"};
  RunToCompletion(kill, std::chrono::seconds(30), &ignored);
  stopped_ = true;
}

}  // namespace yaoheng::e2e
