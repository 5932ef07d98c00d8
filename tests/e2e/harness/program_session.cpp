#include "harness/program_session.h"

#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace yaoheng::e2e {
namespace {

constexpr char kTitle[] = "曜衡匣";
constexpr char kWineDesktop[] = "yaoheng";
// The title bar's close box as Wine draws it: 14 pixels in from the right edge of the
// outer rectangle, 11 down from its top.
constexpr Point kWineCloseBoxFromTopRight{14, 11};

ProgramSession* active_session = nullptr;

std::map<std::string, std::string> WineEnvironment(const SessionConfig& config) {
  return {{"WINEPREFIX", config.wine_prefix},
          {"WINEDEBUG", "-all"},
          // No installer dialogs for .NET or HTML support in a fresh prefix.
          {"WINEDLLOVERRIDES", "mscoree,mshtml="},
          // Wine takes the ANSI code page (936) and the CJK fonts from the language.
          {"LANG", "zh_CN.UTF-8"}};
}

bool IsWindowSized(const TopLevel& top) {
  return top.viewable && top.rect.width > 1 && top.rect.height > 1;
}

}  // namespace

Clock::duration WindowDeadline(FrontEnd front_end) {
  // A fresh Wine prefix takes tens of seconds on its first start.
  return front_end == FrontEnd::kWine ? std::chrono::seconds(180) : std::chrono::seconds(60);
}

const char* FrontEndName(FrontEnd front_end) {
  return front_end == FrontEnd::kWine ? "Wine" : "Qt";
}

void PrintTo(FrontEnd front_end, std::ostream* out) { *out << FrontEndName(front_end); }

std::unique_ptr<ProgramSession> ProgramSession::Launch(const SessionConfig& config,
                                                       std::string* error) {
  std::unique_ptr<ProgramSession> session(new ProgramSession(config));
  std::error_code ec;
  std::filesystem::create_directories(config.work_dir, ec);
  if (!std::filesystem::exists(config.program)) {
    if (error != nullptr) *error = "the program under test is not built: " + config.program;
    return nullptr;
  }
  session->server_ = XServer::Start(config.work_dir + "/xvfb.log", error);
  if (session->server_ == nullptr) return nullptr;
  session->display_ = XDisplay::Open(session->server_->display_name(), error);
  if (session->display_ == nullptr) return nullptr;
  active_session = session.get();
  if (!session->StartProgram(error)) return nullptr;
  if (!session->LocateWindow(error)) {
    const std::string shot = config.work_dir + "/launch-failure.png";
    if (session->SaveScreenshot(shot, nullptr) && error != nullptr)
      *error += " (screen: " + shot + ")";
    return nullptr;
  }
  return session;
}

ProgramSession::~ProgramSession() {
  StopAll();
  if (active_session == this) active_session = nullptr;
}

ProgramSession* ProgramSession::Active() { return active_session; }

const char* ProgramSession::FrontEndName() const { return e2e::FrontEndName(config_.front_end); }

bool ProgramSession::PrepareWinePrefix(std::string* error) {
  // One program at a time in a prefix: its wineserver and its virtual desktop are
  // shared by everything started in it.
  std::filesystem::create_directories(std::filesystem::path(config_.wine_prefix).parent_path());
  prefix_lock_fd_ =
      open((config_.wine_prefix + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (prefix_lock_fd_ < 0 || flock(prefix_lock_fd_, LOCK_EX) != 0) {
    if (error != nullptr) *error = "cannot lock the Wine prefix " + config_.wine_prefix;
    return false;
  }
  // Every program of the prefix runs inside one virtual desktop of the screen's size.
  // Started this way, rather than through `explorer /desktop`, `wine` hands back the
  // program's own exit status.
  const std::string marker = config_.wine_prefix + "/yaoheng-desktop";
  if (std::filesystem::exists(marker)) return true;
  LaunchOptions setup;
  setup.environment = WineEnvironment(config_);
  setup.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
  setup.output_file = config_.work_dir + "/wineboot.log";
  const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
  const std::vector<std::vector<std::string>> steps = {
      {"wineboot", "--init"},
      {"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/d", kWineDesktop,
       "/f"},
      {"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", kWineDesktop, "/d",
       size, "/f"},
      {"wineserver", "--wait"}};
  for (const std::vector<std::string>& step : steps) {
    setup.argv = step;
    const std::optional<int> status = RunToCompletion(setup, std::chrono::minutes(5), error);
    if (!status.has_value()) return false;
    if (*status != 0) {
      if (error != nullptr)
        *error = step[0] + " " + step[1] + " failed (log: " + setup.output_file + ")";
      return false;
    }
  }
  if (std::FILE* done = std::fopen(marker.c_str(), "w")) std::fclose(done);
  return true;
}

bool ProgramSession::StartProgram(std::string* error) {
  LaunchOptions options;
  options.output_file = config_.work_dir + "/program.log";
  options.unset_environment = {"WAYLAND_DISPLAY", "DESKTOP_SESSION", "XDG_SESSION_TYPE"};
  options.environment["DISPLAY"] = server_->display_name();
  if (config_.front_end == FrontEnd::kWine) {
    if (!PrepareWinePrefix(error)) return false;
    for (const auto& [name, value] : WineEnvironment(config_)) options.environment[name] = value;
    options.argv = {"wine", config_.program};
  } else {
    options.environment["QT_QPA_PLATFORM"] = "xcb";
    options.environment["LANG"] = "C.UTF-8";
    options.argv = {config_.program};
  }
  std::optional<ChildProcess> child = ChildProcess::Start(options, error);
  if (!child.has_value()) return false;
  program_ = std::move(*child);
  return true;
}

std::vector<TopLevel> ProgramSession::ProgramLevelWindows() const {
  std::vector<TopLevel> tops = display_->TopLevels();
  if (config_.front_end != FrontEnd::kWine) return tops;
  // Under Wine the program's windows are children of the virtual desktop's window.
  std::vector<TopLevel> inside;
  for (const TopLevel& top : tops) {
    if (top.viewable && top.rect.width == kScreenWidth && top.rect.height == kScreenHeight) {
      std::vector<TopLevel> children = display_->Children(top.window);
      inside.insert(inside.end(), children.begin(), children.end());
    }
  }
  return inside;
}

std::optional<TopLevel> ProgramSession::FindMainWindow() const {
  const std::vector<TopLevel> candidates = ProgramLevelWindows();
  for (const TopLevel& top : candidates) {
    if (top.viewable && top.title == kTitle) return top;
  }
  return std::nullopt;
}

bool ProgramSession::LocateWindow(std::string* error) {
  std::optional<TopLevel> found;
  std::optional<Rect> panel;
  const bool ready = WaitUntil(WindowDeadline(config_.front_end), [&] {
    if (!program_.Running()) return true;
    found = FindMainWindow();
    if (!found.has_value()) return false;
    // Painted: the black panel stands inside the window.
    const std::vector<Rect> blocks =
        FindBlackBlocks(display_->Capture(found->rect), kPanel.width, kPanel.height);
    if (blocks.size() != 1) return false;
    panel = blocks.front().Offset({found->rect.x, found->rect.y});
    return true;
  });
  if (!program_.Running()) {
    if (error != nullptr) {
      *error = std::string("the program ended before its window was shown, status ") +
               std::to_string(program_.exit_status().value_or(-1)) + " (log: " + config_.work_dir +
               "/program.log)";
    }
    return false;
  }
  if (!ready || !panel.has_value()) {
    if (error != nullptr) {
      *error = found.has_value() ? "the window " + RectText(found->rect) + " shows no 408x88 panel"
                                 : std::string("no window titled ") + kTitle + " appeared";
    }
    return false;
  }
  main_window_ = found->window;
  layout_.panel = *panel;
  layout_.client = {panel->x - kPanel.x, panel->y - kPanel.y};
  layout_.outer = found->rect;
  const std::optional<std::vector<long>> extents = display_->FrameExtents(main_window_);
  if (extents.has_value()) {
    const std::vector<long>& e = *extents;  // left, right, top, bottom
    layout_.outer = {found->rect.x - static_cast<int>(e[0]), found->rect.y - static_cast<int>(e[2]),
                     found->rect.width + static_cast<int>(e[0] + e[1]),
                     found->rect.height + static_cast<int>(e[2] + e[3])};
  }
  layout_.has_frame = config_.front_end == FrontEnd::kWine || extents.has_value();
  // Keys go where X's focus is; without a window manager that is the window under the
  // pointer, so the pointer rests on the panel, which takes no focus from a hover.
  display_->MovePointer(layout_.panel.Centre());
  return true;
}

NameBoxInk ProgramSession::ReadNameBox() const {
  // Inside the border; the caret stands right behind it, one pixel in.
  const Rect inside{kNameBox.x + 2, kNameBox.y + 2, kNameBox.width - 4, kNameBox.height - 4};
  const Image box = display_->Capture(InClient(inside));
  NameBoxInk ink;
  for (int x = 0; x < box.width(); ++x) {
    int run = 0;
    bool dark_column = false;
    for (int y = 0; y < box.height(); ++y) {
      const Rgb p = box.At(x, y);
      if (p.r + p.g + p.b < 3 * 128) {
        dark_column = true;
        ink.tallest_run = std::max(ink.tallest_run, ++run);
      } else {
        run = 0;
      }
    }
    if (dark_column) {
      ++ink.dark_columns;
      if (ink.first_column < 0) ink.first_column = x;
    }
  }
  return ink;
}

void ProgramSession::PressKey(unsigned long keysym, Modifiers modifiers) {
  used_ = true;
  display_->PressKey(keysym, modifiers);
}

void ProgramSession::TypeText(const std::string& text) {
  used_ = true;
  display_->TypeText(text);
}

void ProgramSession::ClickAt(Point in_client) {
  used_ = true;
  display_->Click(InClient(in_client));
  // Back to the panel, so that the focus rule of the pointer stays the same.
  display_->MovePointer(layout_.panel.Centre());
}

void ProgramSession::ClickCloseBox() {
  used_ = true;
  if (config_.front_end == FrontEnd::kWine) {
    display_->Click({layout_.outer.Right() - kWineCloseBoxFromTopRight.x,
                     layout_.outer.y + kWineCloseBoxFromTopRight.y});
  } else {
    display_->RequestClose(main_window_);
  }
}

bool ProgramSession::Paste(const std::string& utf8, std::string* error) {
  used_ = true;
  // xclip owns the clipboard and serves it from a child it forks into the background;
  // that child stays in the group started here, which ends with the session.
  const std::string file = config_.work_dir + "/clipboard.txt";
  if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fclose(out);
  } else {
    if (error != nullptr) *error = "cannot write " + file;
    return false;
  }
  LaunchOptions options;
  options.argv = {"xclip", "-selection", "clipboard", "-in", file};
  options.environment["DISPLAY"] = server_->display_name();
  options.output_file = config_.work_dir + "/xclip.log";
  std::optional<ChildProcess> child = ChildProcess::Start(options, error);
  if (!child.has_value()) return false;
  clipboard_ = std::move(*child);
  if (!clipboard_.WaitForExit(std::chrono::seconds(20)).has_value() ||
      !WaitUntil(std::chrono::seconds(20), [&] { return display_->ClipboardOwned(); })) {
    if (error != nullptr) *error = "xclip did not take the clipboard";
    return false;
  }
  display_->PressKey(XK_v, {.control = true});
  return true;
}

int ProgramSession::OtherVisibleWindows() const {
  const std::vector<TopLevel> tops = ProgramLevelWindows();
  return static_cast<int>(std::count_if(tops.begin(), tops.end(), [&](const TopLevel& top) {
    return top.window != main_window_ && IsWindowSized(top);
  }));
}

bool ProgramSession::SaveScreenshot(const std::string& path, std::string* error) const {
  return WritePng(display_->CaptureScreen(), path, error);
}

bool ProgramSession::SaveWindowShot(const std::string& path, std::string* error) const {
  return WritePng(display_->Capture(layout_.outer), path, error);
}

void ProgramSession::StopAll() {
  if (config_.front_end == FrontEnd::kWine && prefix_lock_fd_ >= 0) {
    LaunchOptions kill;
    kill.argv = {"wineserver", "-k"};
    kill.environment = WineEnvironment(config_);
    kill.output_file = config_.work_dir + "/wineserver.log";
    std::string ignored;
    RunToCompletion(kill, std::chrono::seconds(30), &ignored);
    kill.argv = {"wineserver", "--wait"};
    RunToCompletion(kill, std::chrono::seconds(30), &ignored);
  }
  program_.Stop();
  clipboard_.Stop();
  display_.reset();
  server_.reset();
  if (prefix_lock_fd_ >= 0) {
    close(prefix_lock_fd_);  // releases the lock
    prefix_lock_fd_ = -1;
  }
}

}  // namespace yaoheng::e2e
