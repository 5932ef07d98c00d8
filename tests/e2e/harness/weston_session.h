// The Linux program on Wayland: weston nested in a private Xvfb (its X11 backend, the
// pixman renderer, a private XDG_RUNTIME_DIR), the program as its Wayland client. Real X
// input reaches the program through weston's window; pixels are read back from Xvfb.
// Clients cannot place themselves on Wayland and weston puts a new window where it
// likes, so the window is found from the pixels: the black panel, and around it the
// frame and title bar that Qt draws itself, up to weston's plain background.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/image.h"
#include "harness/process.h"
#include "harness/session.h"
#include "harness/x_display.h"

namespace yaoheng::e2e {

struct WestonConfig {
  std::string program;   // the executable to start
  std::string work_dir;  // logs and weston's configuration
  // On top of WAYLAND_DISPLAY and XDG_RUNTIME_DIR. Without QT_QPA_PLATFORM here the
  // session sets it to "wayland"; where it is empty it stays unset, and Qt chooses.
  std::map<std::string, std::string> program_environment;
  // The program also sees the X server (DISPLAY), as on a session with Xwayland.
  bool program_sees_x = false;
  // Wait for the window on weston's screen; false: only start the program.
  bool wait_for_window = true;
};

// Where the window stands on the screen: the outer rectangle is the window with the
// frame and title bar Qt draws, as far as drawn; the panel the part of it that the client
// area shows.
struct WestonLayout : WindowPlace {
  // The title bar's buttons from the right: their columns on the screen, centre row.
  std::vector<Rect> title_buttons;
  int title_bar_height = 0;
  friend bool operator==(const WestonLayout&, const WestonLayout&) = default;
};

class WestonSession : public Session {
 public:
  static std::unique_ptr<WestonSession> Launch(const WestonConfig& config, std::string* error);
  ~WestonSession() override;  // ends the program, weston and the X server

  // Where the window was found once it first stood painted.
  const WestonLayout& layout() const { return layout_; }
  const WindowPlace& place() const override { return layout_; }
  // Where it stands now; nullopt while no painted window shows (or, once found, none).
  std::optional<WestonLayout> Locate() const;

  // weston's keys: Super+Shift with a letter (M maximises, F makes full screen), and
  // Super+Tab, its window switcher, which also brings a minimised window back.
  void PressCompositorKey(unsigned long letter_keysym);
  void PressSwitcherKey();
  // weston's X11 backend moves its pointer by the X pointer's steps from where it saw
  // it last: the pointer goes to the top-left corner first, where both agree, then to
  // the point.
  void PointAt(Point on_screen);
  // The title bar's n-th button from the right (0: close, 1: maximise, 2: minimise).
  void ClickTitleButton(std::size_t from_right);
  void ClickCloseBox() override { ClickTitleButton(0); }
  void DoubleClickTitleBar();

  // A client's windows are not on the X server: nullopt.
  std::optional<int> OtherVisibleWindows() const override { return std::nullopt; }
  // Viewable X top-level windows with this title: a program on Wayland shows none.
  int XWindowsTitled(const std::string& title) const;

 private:
  explicit WestonSession(WestonConfig config)
      : Session(config.work_dir, 96), config_(std::move(config)) {}
  void ClickOnScreen(Point on_screen) override { Click(on_screen, 1); }
  void Click(Point on_screen, int clicks);
  bool StartWeston(std::string* error);
  bool StartProgram(std::string* error);
  Point RestingPoint() const;

  WestonConfig config_;
  ChildProcess weston_;
  WestonLayout layout_;
  std::string runtime_dir_;  // XDG_RUNTIME_DIR of weston and the program
};

// weston's background, set in the configuration the session writes: nothing of the
// program's window has this colour.
inline constexpr Rgb kWestonBackground{0x20, 0x30, 0x40};

// The window around a black panel of this width on a screen of weston's background;
// nullopt when no such panel shows.
std::optional<WestonLayout> FindWestonWindow(const Image& screen, const Rect& stored_panel);

}  // namespace yaoheng::e2e
