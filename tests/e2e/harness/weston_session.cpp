#include "harness/weston_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "harness/stored_window.h"

namespace yaoheng::e2e {
namespace {

constexpr char kSocket[] = "yaoheng-wayland";
// Time the harness allows weston and the program to come up on a loaded machine.
constexpr auto kStartDeadline = std::chrono::seconds(60);

// A plain background to find the window on, no panel, no animations that would show the
// window half drawn, no screen lock or blanking. No input method either: weston starts
// its on-screen keyboard beside the program, and whether it is up when the name box takes
// text input depends on the machine's load; when it is, it shows over the screen and
// stands between the keys the scenarios type and the program.
constexpr char kWestonIni[] =
    "[core]\n"
    "idle-time=0\n"
    "[input-method]\n"
    "path=\n"
    "[shell]\n"
    "background-color=0xff203040\n"
    "panel-position=none\n"
    "locking=false\n"
    "animation=none\n"
    "close-animation=none\n"
    "startup-animation=none\n"
    "focus-animation=none\n";

bool IsBlack(Rgb p) { return p == Rgb{}; }

// Runs of exactly `width` black pixels bounded by other pixels or the edge, per row.
bool BlackRunAt(const Image& image, int x, int y, int width) {
  if (x < 0 || x + width > image.width() || y < 0 || y >= image.height()) return false;
  if (x > 0 && IsBlack(image.At(x - 1, y))) return false;
  if (x + width < image.width() && IsBlack(image.At(x + width, y))) return false;
  for (int i = 0; i < width; ++i) {
    if (!IsBlack(image.At(x + i, y))) return false;
  }
  return true;
}

// How far from `from` in steps of (dx, dy) the pixels stay off weston's background: the
// last such point.
Point LastOffBackground(const Image& image, Point from, int dx, int dy) {
  Point at = from;
  while (true) {
    const Point next{at.x + dx, at.y + dy};
    if (next.x < 0 || next.y < 0 || next.x >= image.width() || next.y >= image.height()) break;
    if (image.At(next.x, next.y) == kWestonBackground) break;
    at = next;
  }
  return at;
}

}  // namespace

std::optional<WestonLayout> FindWestonWindow(const Image& screen, const Rect& stored_panel) {
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x + stored_panel.width <= screen.width(); ++x) {
      if (!IsBlack(screen.At(x, y)) || !BlackRunAt(screen, x, y, stored_panel.width)) continue;
      if (y > 0 && BlackRunAt(screen, x, y - 1, stored_panel.width)) continue;
      int height = 1;
      while (BlackRunAt(screen, x, y + height, stored_panel.width)) ++height;
      // Most of the panel shows; the frame may hide a few of its last rows.
      if (height < stored_panel.height / 2 || height > stored_panel.height) continue;
      WestonLayout layout;
      layout.panel = {x, y, stored_panel.width, height};
      layout.client = {x - stored_panel.x, y - stored_panel.y};
      // The frame around: left and right beside the panel, the bottom below it, the
      // top above the client area's first column inside the frame's rounded corner.
      const Point left = LastOffBackground(screen, {x, y + height / 2}, -1, 0);
      const Point right =
          LastOffBackground(screen, {x + stored_panel.width - 1, y + height / 2}, 1, 0);
      const Point bottom =
          LastOffBackground(screen, {x + stored_panel.width / 2, y + height - 1}, 0, 1);
      const Point top = LastOffBackground(screen, {x + 8, y}, 0, -1);
      layout.outer = {left.x, top.y, right.x - left.x + 1, bottom.y - top.y + 1};
      layout.title_bar_height = layout.client.y - layout.outer.y;
      // The buttons: groups of dark columns in the title bar, from the right edge in,
      // up to the first wide gap (the title stands in the middle).
      const int bar_top = layout.outer.y + 3;
      const int bar_bottom = layout.client.y - 3;
      std::vector<Rect> buttons;
      int group_end = -1, gap = 0;
      for (int column = layout.outer.Right() - 4; column > layout.outer.x + layout.outer.width / 2;
           --column) {
        bool dark = false;
        for (int row = bar_top; row < bar_bottom && !dark; ++row) {
          const Rgb p = screen.At(column, row);
          dark = p.r + p.g + p.b < 3 * 128;
        }
        if (dark) {
          if (group_end < 0) group_end = column;
          gap = 0;
        } else if (group_end >= 0) {
          buttons.push_back(
              {column + 1, layout.outer.y + layout.title_bar_height / 2, group_end - column, 1});
          group_end = -1;
        } else if (!buttons.empty() && ++gap > 12) {
          break;
        }
      }
      layout.title_buttons = buttons;
      return layout;
    }
  }
  return std::nullopt;
}

std::unique_ptr<WestonSession> WestonSession::Launch(const WestonConfig& config,
                                                     std::string* error) {
  std::unique_ptr<WestonSession> session(new WestonSession(config));
  if (!session->StartDisplay(config.program, error)) return nullptr;
  if (!session->StartWeston(error)) return nullptr;
  // weston draws the pointer into the screen: out of the way, in the top-left corner,
  // above where any window's panel can stand.
  session->PointAt({0, 0});
  if (!session->StartProgram(error)) return nullptr;
  if (!config.wait_for_window) return session;
  // Drawn whole, title bar included, and the same on two looks in a row.
  std::optional<WestonLayout> found, before;
  WaitUntil(kStartDeadline, [&] {
    if (!session->program_.Running()) return true;
    before = found;
    found = session->Locate();
    return found.has_value() && !found->title_buttons.empty() && found == before;
  });
  if (found.has_value() && found->title_buttons.empty()) found.reset();
  if (!found.has_value()) {
    if (error != nullptr) {
      *error = session->program_.Running()
                   ? std::string("no painted window appeared on weston's screen")
                   : "the program ended before its window was shown, " +
                         session->program_.DescribeExit();
      *error += " (log: " + config.work_dir + "/program.log)";
    }
    session->SaveScreenshot(config.work_dir + "/launch-failure.png", nullptr);
    return nullptr;
  }
  session->layout_ = *found;
  session->PointAt(session->RestingPoint());
  return session;
}

WestonSession::~WestonSession() {
  program_.Stop();
  weston_.Stop();
  StopDisplay();
  if (!runtime_dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(runtime_dir_, ec);
  }
}

bool WestonSession::StartWeston(std::string* error) {
  // Private, as Wayland wants it, and short: a socket's path has at most 107 bytes.
  char runtime_template[] = "/tmp/yaoheng-wayland-XXXXXX";
  if (mkdtemp(runtime_template) == nullptr) {
    if (error != nullptr) *error = "cannot make a runtime folder in /tmp";
    return false;
  }
  runtime_dir_ = runtime_template;
  const std::string& runtime = runtime_dir_;
  const std::string ini = config_.work_dir + "/weston.ini";
  if (std::FILE* out = std::fopen(ini.c_str(), "w")) {
    std::fputs(kWestonIni, out);
    std::fclose(out);
  }
  LaunchOptions options;
  options.argv = {"weston",
                  "--backend=x11-backend.so",
                  "--use-pixman",
                  std::string("--socket=") + kSocket,
                  "--width=" + std::to_string(kScreenWidth),
                  "--height=" + std::to_string(kScreenHeight),
                  "--config=" + ini};
  options.environment = {{"DISPLAY", display_name()}, {"XDG_RUNTIME_DIR", runtime}};
  options.unset_environment = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
  options.output_file = config_.work_dir + "/weston.log";
  std::optional<ChildProcess> child = ChildProcess::Start(options, error);
  if (!child.has_value()) return false;
  weston_ = std::move(*child);
  // Up once its socket is there and its shell has painted the background.
  const bool up = WaitUntil(kStartDeadline, [&] {
    if (!weston_.Running()) return true;
    if (!std::filesystem::exists(runtime + "/" + kSocket)) return false;
    // Not the centre: weston's pointer starts there, and once the shell has given it a
    // cursor its arrow covers that pixel for good, so a first look that came later (a
    // busy machine) never saw the background.
    const Point clear{kScreenWidth / 4, kScreenHeight / 4};
    const Image pixel = x().Capture({clear.x, clear.y, 1, 1});
    return !pixel.empty() && pixel.At(0, 0) == kWestonBackground;
  });
  if (!up || !weston_.Running()) {
    if (error != nullptr) {
      *error = std::string("weston did not come up: ") +
               (weston_.Running() ? "still starting at the deadline" : weston_.DescribeExit()) +
               " (log: " + options.output_file + ")";
    }
    return false;
  }
  return true;
}

bool WestonSession::StartProgram(std::string* error) {
  LaunchOptions options;
  options.argv = {config_.program};
  options.output_file = config_.work_dir + "/program.log";
  options.unset_environment = {"DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
  options.environment = {{"WAYLAND_DISPLAY", kSocket},
                         {"XDG_RUNTIME_DIR", runtime_dir_},
                         {"QT_QPA_PLATFORM", "wayland"},
                         {"LANG", "C.UTF-8"},
                         // No session bus, so none is started for the X display either.
                         {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
  if (config_.program_sees_x) options.environment["DISPLAY"] = display_name();
  for (const auto& [name, value] : config_.program_environment) {
    if (value.empty()) {
      options.environment.erase(name);
    } else {
      options.environment[name] = value;
    }
  }
  std::optional<ChildProcess> child = ChildProcess::Start(options, error);
  if (!child.has_value()) return false;
  program_ = std::move(*child);
  return true;
}

std::optional<WestonLayout> WestonSession::Locate() const {
  const Image screen = x().CaptureScreen();
  if (layout_.outer.width > 0) {
    // Once found, the window is whatever stands off weston's background (but for the
    // pointer in its corner), and its parts lie where they lay in it.
    const Point rest = RestingPoint();
    const Rect pointer{rest.x - 48, rest.y - 48, 97, 97};
    int left = screen.width(), top = screen.height(), right = -1, bottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
      for (int x = 0; x < screen.width(); ++x) {
        if (screen.At(x, y) == kWestonBackground || pointer.Contains({x, y})) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return std::nullopt;
    WestonLayout now = layout_;
    now.outer = {left, top, right - left + 1, bottom - top + 1};
    const Point by{now.outer.x - layout_.outer.x, now.outer.y - layout_.outer.y};
    now.client = {layout_.client.x + by.x, layout_.client.y + by.y};
    now.panel = layout_.panel.Offset(by);
    for (Rect& button : now.title_buttons) button = button.Offset(by);
    return now;
  }
  std::optional<WestonLayout> found = FindWestonWindow(screen, StoredPanel());
  // Painted: the name box shows white inside its border too.
  if (!found.has_value()) return std::nullopt;
  const Rect box = StoredNameBox();
  const Point inside{found->client.x + box.Right() - 4, found->client.y + box.y + box.height / 2};
  if (!(screen.At(inside.x, inside.y) == Rgb{0xFF, 0xFF, 0xFF})) return std::nullopt;
  return found;
}

void WestonSession::PointAt(Point on_screen) {
  x().MovePointer({kScreenWidth - 1, kScreenHeight - 1});
  x().MovePointer({0, 0});
  x().MovePointer(on_screen);
}

namespace {

void PressWithSuper(Display* raw, unsigned long keysym, bool shift) {
  auto key = [raw](unsigned long sym, bool down) {
    XTestFakeKeyEvent(raw, XKeysymToKeycode(raw, sym), down ? True : False, CurrentTime);
  };
  key(XK_Super_L, true);
  if (shift) key(XK_Shift_L, true);
  key(keysym, true);
  key(keysym, false);
  if (shift) key(XK_Shift_L, false);
  key(XK_Super_L, false);
  XSync(raw, False);
}

}  // namespace

void WestonSession::PressCompositorKey(unsigned long letter_keysym) {
  PressWithSuper(x().raw(), letter_keysym, /*shift=*/true);
}

void WestonSession::PressSwitcherKey() { PressWithSuper(x().raw(), XK_Tab, /*shift=*/false); }

void WestonSession::Click(Point on_screen, int clicks) {
  PointAt(on_screen);
  Display* raw = x().raw();
  for (int i = 0; i < clicks; ++i) {
    // A double-click as a hand makes one: the clicks a little apart, well inside the
    // double-click interval.
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(80));
    XTestFakeButtonEvent(raw, 1, True, CurrentTime);
    XTestFakeButtonEvent(raw, 1, False, CurrentTime);
    XSync(raw, False);
  }
  PointAt(RestingPoint());
}

Point WestonSession::RestingPoint() const {
  // weston draws the pointer into the screen: it rests in a corner away from the window.
  // Keys go to the window weston activated, wherever the pointer is.
  const Rect around{layout_.outer.x - 32, layout_.outer.y - 32, layout_.outer.width + 64,
                    layout_.outer.height + 64};
  for (const Point corner :
       {Point{kScreenWidth - 1, kScreenHeight - 1}, Point{0, kScreenHeight - 1},
        Point{kScreenWidth - 1, 0}, Point{0, 0}}) {
    if (!around.Contains(corner)) return corner;
  }
  return {0, 0};
}

void WestonSession::ClickTitleButton(std::size_t from_right) {
  if (from_right >= layout_.title_buttons.size()) return;
  ClickOnScreen(layout_.title_buttons[from_right].Centre());
}

void WestonSession::DoubleClickTitleBar() {
  // On the title.
  Click({layout_.outer.x + layout_.outer.width / 2, layout_.outer.y + layout_.title_bar_height / 2},
        2);
}

int WestonSession::XWindowsTitled(const std::string& title) const {
  int count = 0;
  for (const TopLevel& top : x().TopLevels()) {
    if (top.viewable && top.title == title) ++count;
  }
  return count;
}

}  // namespace yaoheng::e2e
