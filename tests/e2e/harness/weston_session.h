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
#include "harness/program_session.h"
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

// Where the window stands on the screen.
struct WestonLayout {
  Rect outer;    // the window with the frame and title bar Qt draws, as far as drawn
  Point client;  // top-left corner of the client area
  Rect panel;    // the part of the panel that the client area shows
  // The title bar's buttons from the right: their columns on the screen, centre row.
  std::vector<Rect> title_buttons;
  int title_bar_height = 0;
  friend bool operator==(const WestonLayout&, const WestonLayout&) = default;
};

class WestonSession {
 public:
  static std::unique_ptr<WestonSession> Launch(const WestonConfig& config, std::string* error);
  ~WestonSession();  // ends the program, weston and the X server
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;

  const std::string& work_dir() const { return config_.work_dir; }
  XDisplay& x() { return *display_; }
  // Where the window was found once it first stood painted.
  const WestonLayout& layout() const { return layout_; }
  // Where it stands now; nullopt while no painted window shows (or, once found, none).
  std::optional<WestonLayout> Locate() const;

  Point InClient(Point p) const { return {layout_.client.x + p.x, layout_.client.y + p.y}; }
  Image CapturePanel() const { return display_->Capture(layout_.panel); }
  NameBoxInk ReadNameBox() const { return ReadNameBoxAt(*display_, layout_.client); }

  void PressKey(unsigned long keysym, Modifiers modifiers = {}) {
    display_->PressKey(keysym, modifiers);
  }
  void TypeText(const std::string& text) { display_->TypeText(text); }
  // weston's keys: Super+Shift with a letter (M maximises, F makes full screen), and
  // Super+Tab, its window switcher, which also brings a minimised window back.
  void PressCompositorKey(unsigned long letter_keysym);
  void PressSwitcherKey();
  // weston's X11 backend moves its pointer by the X pointer's steps from where it saw
  // it last: the pointer goes to the top-left corner first, where both agree, then to
  // the point.
  void PointAt(Point on_screen);
  void ClickAt(Point on_screen, int clicks = 1);
  void ClickInClient(Point in_client) { ClickAt(InClient(in_client)); }
  // The title bar's n-th button from the right (0: close, 1: maximise, 2: minimise).
  void ClickTitleButton(std::size_t from_right);
  void DoubleClickTitleBar();

  bool ProgramRunning() { return program_.Running(); }
  std::optional<int> WaitForExit(Clock::duration timeout) { return program_.WaitForExit(timeout); }
  // Viewable X top-level windows with this title: a program on Wayland shows none.
  int XWindowsTitled(const std::string& title) const;

  bool SaveScreenshot(const std::string& path, std::string* error) const;
  // The session that is running now, if any (for screenshots of failing checks).
  static WestonSession* Active();

 private:
  explicit WestonSession(WestonConfig config) : config_(std::move(config)) {}
  bool StartWeston(std::string* error);
  bool StartProgram(std::string* error);
  Point RestingPoint() const;

  WestonConfig config_;
  std::unique_ptr<XServer> server_;
  std::unique_ptr<XDisplay> display_;
  ChildProcess weston_;
  ChildProcess program_;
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
