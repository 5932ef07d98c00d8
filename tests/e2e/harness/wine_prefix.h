// A private Wine prefix for the Windows programs: every program started in it opens
// inside one virtual desktop of the screen's size on the X server, and `wine
// program.exe` is the program's own process, handing back its own exit status.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace yaoheng::e2e {

// `command` (a Wine tool or program, or anything that starts one) as every Wine process
// is started: with the address layout fixed, as cmake/wine-prefix.sh explains.
std::vector<std::string> WineCommand(std::vector<std::string> command);

class WinePrefix {
 public:
  // Locks the prefix (one user at a time: its wineserver and its virtual desktop are
  // shared by everything started in it) and makes it on first use, with its display set
  // to `dpi` (Wine's LogPixels), both through cmake/wine-prefix.sh, as every other user
  // of a prefix does; the set-up's output goes to `log`, and a failure's message says
  // how the step ended and what Wine said. Wine runs as a system of `locale` (a LANG
  // value), from the tree's private copy of it; a prefix keeps the language, like the
  // scale, it was made with.
  static constexpr char kChineseLocale[] = "zh_CN.UTF-8";
  static std::unique_ptr<WinePrefix> Open(const std::string& path, const std::string& log,
                                          std::string* error, int dpi = 96,
                                          const std::string& locale = kChineseLocale);
  ~WinePrefix();  // ends its wineserver, then releases the lock
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  const std::string& path() const { return path_; }
  // What every Wine process of the prefix is started with, on top of DISPLAY (as
  // cmake/wine-prefix.sh gives it).
  const std::map<std::string, std::string>& Environment() const { return environment_; }
  // Ends every process of the prefix (its wineserver with them) and waits for that.
  void StopServer(const std::string& log);

 private:
  WinePrefix(std::string path, std::string locale)
      : path_(std::move(path)), locale_(std::move(locale)) {}
  bool ReadEnvironment(const std::string& log, std::string* error);
  bool Prepare(const std::string& log, int dpi, std::string* error);
  // What the script is told: the language and where its locale is.
  std::map<std::string, std::string> ScriptEnvironment() const;

  std::string path_;
  std::string locale_;
  std::map<std::string, std::string> environment_;
  int lock_fd_ = -1;
  bool stopped_ = false;
};

}  // namespace yaoheng::e2e
