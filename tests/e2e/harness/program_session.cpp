#include "harness/program_session.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace yaoheng::e2e {
namespace {

// The title bar's close box as Wine draws it: 14 pixels in from the right edge of the
// outer rectangle, 11 down from its top.
constexpr Point kWineCloseBoxFromTopRight{14, 11};

bool IsWindowSized(const TopLevel& top) {
  return top.viewable && top.rect.width > 1 && top.rect.height > 1;
}

}  // namespace

LaunchOptions ProgramLaunch(FrontEnd front_end, const std::vector<std::string>& command,
                            const std::string& display_name, const WinePrefix* wine) {
  LaunchOptions options;
  options.unset_environment = {"WAYLAND_DISPLAY", "DESKTOP_SESSION", "XDG_SESSION_TYPE"};
  options.environment["DISPLAY"] = display_name;
  if (front_end == FrontEnd::kWine) {
    if (wine != nullptr) {
      for (const auto& [name, value] : wine->Environment()) options.environment[name] = value;
    }
    options.argv = WineCommand({"wine"});
  } else {
    options.environment["QT_QPA_PLATFORM"] = "xcb";
    options.environment["LANG"] = "C.UTF-8";
    // No session bus. Without an address, the first key (the input method asks for a
    // bus) makes D-Bus start a bus of its own for the display, which outlives the
    // private X server: one stray daemon per session.
    options.environment["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
  }
  options.argv.insert(options.argv.end(), command.begin(), command.end());
  return options;
}

std::vector<TopLevel> ProgramLevelWindows(const XDisplay& x, FrontEnd front_end) {
  std::vector<TopLevel> tops = x.TopLevels();
  if (front_end != FrontEnd::kWine) return tops;
  // Under Wine's virtual desktop the program's windows are children of the desktop's
  // window; without one they are top levels themselves.
  std::vector<TopLevel> inside;
  bool desktop = false;
  for (const TopLevel& top : tops) {
    if (top.viewable && top.rect.width == kScreenWidth && top.rect.height == kScreenHeight) {
      desktop = true;
      std::vector<TopLevel> children = x.Children(top.window);
      inside.insert(inside.end(), children.begin(), children.end());
    }
  }
  return desktop ? inside : tops;
}

std::optional<TopLevel> FindMainWindow(const XDisplay& x, FrontEnd front_end) {
  const std::string title = StoredTitle();
  for (const TopLevel& top : ProgramLevelWindows(x, front_end)) {
    if (top.viewable && top.title == title) return top;
  }
  return std::nullopt;
}

std::optional<PanelPlace> FindPaintedPanel(const XDisplay& x, const TopLevel& window, int dpi) {
  const Rect stored = Scaled(StoredPanel(), dpi);
  const std::vector<Rect> blocks =
      FindBlackBlocks(x.Capture(window.rect), stored.width, stored.height);
  if (blocks.size() != 1) return std::nullopt;
  const Rect panel = blocks.front().Offset({window.rect.x, window.rect.y});
  return PanelPlace{panel, {panel.x - stored.x, panel.y - stored.y}};
}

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
  if (!session->StartDisplay(config.program, error)) return nullptr;
  if (config.before_program &&
      !config.before_program(session->display_name(), &session->config_.environment, error)) {
    return nullptr;
  }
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
  // Ending the prefix's processes first ends the program under Wine with them.
  if (wine_ != nullptr) wine_->StopServer(config_.work_dir + "/wineserver.log");
  program_.Stop();
  clipboard_.Stop();
  StopDisplay();
  wine_.reset();  // releases the prefix
}

const char* ProgramSession::FrontEndName() const { return e2e::FrontEndName(config_.front_end); }

bool ProgramSession::StartProgram(std::string* error) {
  if (config_.front_end == FrontEnd::kWine) {
    wine_ = WinePrefix::Open(config_.wine_prefix, config_.work_dir + "/wineboot.log", error,
                             config_.dpi, config_.wine_locale);
    if (wine_ == nullptr) return false;
    if (!config_.wine_virtual_desktop && !LeaveVirtualDesktop(error)) return false;
  }
  LaunchOptions options =
      ProgramLaunch(config_.front_end, {config_.program}, display_name(), wine_.get());
  if (config_.front_end == FrontEnd::kQt && config_.dpi != 96) {
    options.environment["QT_SCALE_FACTOR"] = std::to_string(config_.dpi / 96.0);
  }
  for (const auto& [name, value] : config_.environment) options.environment[name] = value;
  options.output_file = config_.work_dir + "/program.log";
  std::optional<ChildProcess> child = ChildProcess::Start(options, error);
  if (!child.has_value()) return false;
  program_ = std::move(*child);
  return true;
}

bool ProgramSession::LeaveVirtualDesktop(std::string* error) {
  // The prefix opens every program in its desktop; this one opens on the X server.
  // Deleting a value that is already gone fails harmlessly.
  LaunchOptions reg = ProgramLaunch(
      FrontEnd::kWine, {"reg", "delete", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/f"},
      display_name(), wine_.get());
  for (const auto& [name, value] : config_.environment) reg.environment[name] = value;
  reg.output_file = config_.work_dir + "/wine-reg.log";
  return RunToCompletion(reg, std::chrono::minutes(2), error).has_value();
}

bool ProgramSession::LocateWindow(std::string* error) {
  std::optional<TopLevel> found;
  std::optional<PanelPlace> place;
  const bool ready = WaitUntil(WindowDeadline(config_.front_end), [&] {
    if (!program_.Running()) return true;
    found = FindMainWindow(x(), config_.front_end);
    if (!found.has_value()) return false;
    place = FindPaintedPanel(x(), *found, config_.dpi);
    return place.has_value();
  });
  if (!program_.Running()) {
    if (error != nullptr) {
      *error = "the program ended before its window was shown, " + program_.DescribeExit() +
               " (log: " + config_.work_dir + "/program.log)";
    }
    return false;
  }
  if (!ready || !place.has_value()) {
    if (error != nullptr) {
      const Rect panel = Scaled(StoredPanel(), config_.dpi);
      *error = found.has_value()
                   ? "the window " + RectText(found->rect) + " shows no " +
                         std::to_string(panel.width) + "x" + std::to_string(panel.height) + " panel"
                   : "no window titled " + StoredTitle() + " appeared";
    }
    return false;
  }
  main_window_ = found->window;
  window_shown_ = Clock::now();
  layout_.panel = place->panel;
  layout_.client = place->client;
  layout_.outer = found->rect;
  const std::optional<std::vector<long>> extents = x().FrameExtents(main_window_);
  if (extents.has_value()) {
    const std::vector<long>& e = *extents;  // left, right, top, bottom
    layout_.outer = {found->rect.x - static_cast<int>(e[0]), found->rect.y - static_cast<int>(e[2]),
                     found->rect.width + static_cast<int>(e[0] + e[1]),
                     found->rect.height + static_cast<int>(e[2] + e[3])};
  }
  layout_.has_frame =
      (config_.front_end == FrontEnd::kWine && config_.wine_virtual_desktop) || extents.has_value();
  // Painted whole, not only the panel: the name box, empty at start, shows nothing dark
  // but its caret. (Themed controls may paint after the panel.)
  if (!WaitUntil(WindowDeadline(config_.front_end),
                 [&] { return ReadNameBox().dark_columns <= 2; })) {
    if (error != nullptr) *error = "the name box never showed empty and white";
    return false;
  }
  // Keys go where X's focus is; without a window manager that is the window under the
  // pointer, so the pointer rests on the panel, which takes no focus from a hover.
  x().MovePointer(layout_.panel.Centre());
  // A Wine window on the bare X server learns that it has the focus only from a focus
  // change of its own (the pointer's is not one); until then it has no input context
  // for an X input method, and the first keys pass it by.
  if (config_.front_end == FrontEnd::kWine && !config_.wine_virtual_desktop) {
    x().Focus(main_window_);
  }
  return true;
}

void ProgramSession::ClickOnScreen(Point on_screen) {
  x().Click(on_screen);
  // Back to the panel, so that the focus rule of the pointer stays the same.
  x().MovePointer(layout_.panel.Centre());
}

void ProgramSession::ClickCloseBox() {
  if (config_.front_end == FrontEnd::kWine) {
    x().Click({layout_.outer.Right() - kWineCloseBoxFromTopRight.x,
               layout_.outer.y + kWineCloseBoxFromTopRight.y});
  } else {
    x().RequestClose(main_window_);
  }
}

namespace {

// How many selection requests xclip (-verbose) has served: it says which one it waits
// for next, the first once it owns the selection. -1 before that.
int ServedSelectionRequests(const std::string& log) {
  std::ifstream in(log);
  int served = -1;
  const std::string waiting = "Waiting for selection request number ";
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(waiting);
    if (at != std::string::npos)
      served = std::max(served, std::atoi(line.c_str() + at + waiting.size()) - 1);
  }
  return served;
}

}  // namespace

bool ProgramSession::Paste(const std::string& utf8, std::string* error) {
  const std::string file = config_.work_dir + "/clipboard.txt";
  if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fclose(out);
  } else {
    if (error != nullptr) *error = "cannot write " + file;
    return false;
  }
  // xclip owns the clipboard and serves it in the foreground (-verbose), saying each
  // request it has served; it ends with the session, or when the next paste takes the
  // clipboard from it.
  const std::string log = config_.work_dir + "/xclip.log";
  std::filesystem::remove(log);
  LaunchOptions options;
  options.argv = {"xclip", "-verbose", "-selection", "clipboard", "-in", file};
  options.environment["DISPLAY"] = display_name();
  options.output_file = log;
  std::optional<ChildProcess> child = ChildProcess::Start(options, error);
  if (!child.has_value()) return false;
  clipboard_ = std::move(*child);
  if (!WaitUntil(std::chrono::seconds(20),
                 [&] { return ServedSelectionRequests(log) >= 0 && x().ClipboardOwned(); })) {
    if (error != nullptr) *error = "xclip did not take the clipboard (log: " + log + ")";
    return false;
  }
  if (config_.front_end == FrontEnd::kWine) {
    // Wine keeps its own copy of the X clipboard and refreshes it at most every two
    // seconds (its SELECTION_UPDATE_DELAY): a Ctrl+V within two seconds of the last
    // refresh (the desktop's start, or the previous paste) pastes that older copy,
    // nothing or the previous name, without asking xclip. A person copies, then pastes;
    // here the key waits out the interval, and the paste must then ask xclip.
    const Clock::time_point due = std::max(wine_clipboard_read_, window_shown_) + kWineRefresh;
    while (Clock::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    x().PressKey(XK_v, {.control = true});
    wine_clipboard_read_ = Clock::now();
    if (!WaitUntil(std::chrono::seconds(30), [&] { return ServedSelectionRequests(log) >= 1; })) {
      if (error != nullptr) {
        *error = "Wine pasted without asking xclip for the text (log: " + log + ")";
      }
      return false;
    }
    return true;
  }
  x().PressKey(XK_v, {.control = true});
  return true;
}

std::optional<int> ProgramSession::OtherVisibleWindows() const {
  const std::vector<TopLevel> tops = ProgramLevelWindows(x(), config_.front_end);
  return static_cast<int>(std::count_if(tops.begin(), tops.end(), [&](const TopLevel& top) {
    return top.window != main_window_ && IsWindowSized(top);
  }));
}

std::string ProgramSession::WriteDisplayState(const std::string& name) const {
  const std::string path = config_.work_dir + "/" + name;
  LaunchOptions options;
  options.argv = {"sh", "-c",
                  "echo '== clients'; xlsclients -la; echo '== focus';"
                  " xdotool getwindowfocus; xdotool getmouselocation;"
                  " echo '== the clipboard offers'; timeout 10 xclip -o -selection clipboard -t"
                  " TARGETS; echo '== root window'; xprop -root"};
  options.environment["DISPLAY"] = display_name();
  options.output_file = path;
  std::string ignored;
  RunToCompletion(options, std::chrono::seconds(30), &ignored);
  return path;
}

}  // namespace yaoheng::e2e
