#include "harness/wine_prefix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "harness/process.h"
#include "harness/x_display.h"

namespace yaoheng::e2e {
namespace {

constexpr char kWineDesktop[] = "yaoheng";
constexpr char kWineMarlett[] = "/usr/share/wine/fonts/marlett.ttf";

}  // namespace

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
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  prefix->lock_fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (prefix->lock_fd_ < 0 || flock(prefix->lock_fd_, LOCK_EX) != 0) {
    if (error != nullptr) *error = "cannot lock the Wine prefix " + path;
    return nullptr;
  }
  if (!prefix->Prepare(log, dpi, error)) return nullptr;
  return prefix;
}

WinePrefix::~WinePrefix() {
  if (lock_fd_ < 0) return;
  if (!stopped_) StopServer("/dev/null");
  close(lock_fd_);  // releases the lock
}

std::map<std::string, std::string> WinePrefix::Environment() const {
  return {{"WINEPREFIX", path_},
          {"WINEDEBUG", "-all"},
          // No installer dialogs for .NET or HTML support in a fresh prefix.
          {"WINEDLLOVERRIDES", "mscoree,mshtml="},
          // Wine takes the ANSI code page (936 for zh_CN) and the fonts from the
          // language, read from the tree's own copy of the locale.
          // LC_ALL too: one inherited from the caller would overrule LANG.
          {"LANG", locale_},
          {"LC_ALL", locale_},
          {"LOCPATH", YAOHENG_E2E_LOCALES}};
}

bool WinePrefix::Prepare(const std::string& log, int dpi, std::string* error) {
  // Started in a virtual desktop set in the registry, rather than through `explorer
  // /desktop`, `wine` hands back the program's own exit status.
  const std::string marker = path_ + "/yaoheng-desktop";
  if (std::filesystem::exists(marker)) return true;
  LaunchOptions setup;
  setup.environment = Environment();
  setup.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
  setup.output_file = log;
  const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
  std::vector<std::vector<std::string>> steps = {
      {"wineboot", "--init"},
      {"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/d", kWineDesktop,
       "/f"},
      {"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", kWineDesktop, "/d",
       size, "/f"}};
  if (dpi != 96) {
    // Read when the next wineserver starts: the display's scale, as a user sets it.
    steps.push_back({"wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                     "REG_DWORD", "/d", std::to_string(dpi), "/f"});
  }
  steps.push_back({"wineserver", "--wait"});
  for (const std::vector<std::string>& step : steps) {
    setup.argv = step;
    const std::optional<int> status = RunToCompletion(setup, std::chrono::minutes(5), error);
    if (!status.has_value()) return false;
    if (*status != 0) {
      if (error != nullptr) *error = step[0] + " " + step[1] + " failed (log: " + log + ")";
      return false;
    }
  }
  // Wine draws its title bar's close box in Marlett, one of its own fonts (Debian's
  // fonts-wine), which this Wine does not find where that package puts it: without it
  // the box shows the letter "r". A font in the prefix's Fonts folder is found.
  std::error_code ec;
  std::filesystem::copy_file(kWineMarlett, path_ + "/drive_c/windows/Fonts/marlett.ttf",
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    if (error != nullptr) *error = std::string("cannot copy ") + kWineMarlett + ": " + ec.message();
    return false;
  }
  if (std::FILE* done = std::fopen(marker.c_str(), "w")) std::fclose(done);
  return true;
}

void WinePrefix::StopServer(const std::string& log) {
  LaunchOptions kill;
  kill.argv = {"wineserver", "-k"};
  kill.environment = Environment();
  kill.output_file = log;
  std::string ignored;
  RunToCompletion(kill, std::chrono::seconds(30), &ignored);
  kill.argv = {"wineserver", "--wait"};
  RunToCompletion(kill, std::chrono::seconds(30), &ignored);
  stopped_ = true;
}

}  // namespace yaoheng::e2e
