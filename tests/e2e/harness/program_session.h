// One start of the program under test on a private X server: either the Linux program
// (Qt, straight on Xvfb, no window manager) or the Windows program (yaoheng.exe under
// Wine, inside Wine's own 1024x768 virtual desktop on Xvfb).
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "harness/image.h"
#include "harness/process.h"
#include "harness/stored_window.h"
#include "harness/wine_prefix.h"
#include "harness/x_display.h"

namespace yaoheng::e2e {

enum class FrontEnd { kQt, kWine };
const char* FrontEndName(FrontEnd front_end);  // "Qt", "Wine"
// How test frameworks print the value.
void PrintTo(FrontEnd front_end, std::ostream* out);

struct SessionConfig {
  FrontEnd front_end = FrontEnd::kQt;
  std::string program;      // the executable to start
  std::string work_dir;     // logs and runtime files of the harness
  std::string wine_prefix;  // Wine only: a private prefix, made on first use
  // The display's scale in DPI: Wine's LogPixels (the prefix must be one made for it),
  // the Qt program's QT_SCALE_FACTOR (dpi / 96). The stored rectangles the session
  // works with are scaled by it.
  int dpi = 96;
  // Wine only: the system the Windows program runs as (LANG); the prefix must be one
  // made for it.
  std::string wine_locale = WinePrefix::kChineseLocale;
  // Wine only: the program opens inside Wine's virtual desktop, or, without one, as a
  // top level of the X server (where an X input method can reach it).
  bool wine_virtual_desktop = true;
  // Set for the program on top of what its front end needs.
  std::map<std::string, std::string> environment;
  // Run once the X server accepts clients and before the program starts: what the
  // program must find on the display when it starts (an input method), and what it
  // adds to the program's environment to find it.
  std::function<bool(const std::string& display_name,
                     std::map<std::string, std::string>* environment, std::string* error)>
      before_program;
};

// A length of the window description (96-DPI pixels) at `dpi`, rounded half away from
// zero as the Windows program scales its layout.
int ScaledLength(int length, int dpi);
Rect Scaled(const Rect& stored, int dpi);

// Where the window stands, in screen coordinates.
struct WindowLayout {
  Rect outer;              // frame and title bar included, as far as the screen shows one
  Point client;            // top-left corner of the client area
  Rect panel;              // the black block of the panel's stored size found on the screen
  bool has_frame = false;  // something on the screen draws a frame
};

// How a program of this front end is started on the X server `display_name`: `command`
// (under `wine` for the Windows one, in `wine`'s prefix) and the environment it needs.
LaunchOptions ProgramLaunch(FrontEnd front_end, const std::vector<std::string>& command,
                            const std::string& display_name, const WinePrefix* wine);

// The windows at the program's level: the X top levels, or under Wine the children of
// the virtual desktop where there is one.
std::vector<TopLevel> ProgramLevelWindows(const XDisplay& x, FrontEnd front_end);

// The program's main window: a viewable window at the program's level with its title.
std::optional<TopLevel> FindMainWindow(const XDisplay& x, FrontEnd front_end);

// Where the panel of `window` and the client area stand on the screen, once the black
// panel is painted.
struct PanelPlace {
  Rect panel;
  Point client;
};
std::optional<PanelPlace> FindPaintedPanel(const XDisplay& x, const TopLevel& window, int dpi = 96);

// What the name box shows: columns of its inside that hold dark (text or caret) pixels.
struct NameBoxInk {
  int dark_columns = 0;
  int first_column = -1;  // relative to the box's inside
  int tallest_run = 0;    // longest vertical run of dark pixels in one column
};
// The name box of a client area whose top-left corner stands at `client`, drawn at `dpi`.
NameBoxInk ReadNameBoxAt(const XDisplay& x, Point client, int dpi = 96);

// What every session stands on: a private X server and the harness's connection to it,
// started in the session's folder once the program under test is known to be built.
struct PrivateDisplay {
  std::unique_ptr<XServer> server;
  std::unique_ptr<XDisplay> display;
};
std::optional<PrivateDisplay> StartPrivateDisplay(const std::string& work_dir,
                                                  const std::string& program, std::string* error);

class ProgramSession {
 public:
  // Starts the X server and the program and waits until its window stands on the screen.
  static std::unique_ptr<ProgramSession> Launch(const SessionConfig& config, std::string* error);
  ~ProgramSession();  // ends the program (and what it started) and the X server
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  FrontEnd front_end() const { return config_.front_end; }
  const std::string& work_dir() const { return config_.work_dir; }
  const char* FrontEndName() const;
  XDisplay& x() { return *display_; }
  // The private X server's display, ":N", for anything else started on it.
  const std::string& display_name() const { return server_->display_name(); }
  const WindowLayout& layout() const { return layout_; }

  int dpi() const { return config_.dpi; }
  // A point of the client area in the description's pixels, on the screen.
  Point OnScreen(Point stored) const {
    return {layout_.client.x + ScaledLength(stored.x, config_.dpi),
            layout_.client.y + ScaledLength(stored.y, config_.dpi)};
  }
  Point InClient(Point p) const { return {layout_.client.x + p.x, layout_.client.y + p.y}; }
  Rect InClient(const Rect& r) const { return r.Offset(layout_.client); }

  Image CapturePanel() const { return display_->Capture(layout_.panel); }
  NameBoxInk ReadNameBox() const;

  // Input; every call marks the session as used.
  void PressKey(unsigned long keysym, Modifiers modifiers = {});
  void TypeText(const std::string& text);
  // A click at a point given in the description's pixels.
  void ClickAt(Point in_client);
  void ClickButton() { ClickAt(StoredButton().Centre()); }
  // The close box of the title bar: Wine draws one and it is clicked where the frame's
  // geometry puts it; without a window manager the Qt window has none, and the harness
  // sends what a window manager sends when its close box is clicked (WM_DELETE_WINDOW).
  void ClickCloseBox();

  bool used() const { return used_; }
  bool ProgramRunning() { return program_.Running(); }
  std::optional<int> WaitForExit(Clock::duration timeout) { return program_.WaitForExit(timeout); }
  pid_t program_pid() const { return program_.pid(); }
  // Top-level windows on the screen other than the program's main window (or, under
  // Wine, the desktop): a message box would be one.
  int OtherVisibleWindows() const;

  // Puts UTF-8 text on the X clipboard and presses Ctrl+V, as a user pasting it would.
  bool Paste(const std::string& utf8, std::string* error);

  // A PNG of the whole screen.
  bool SaveScreenshot(const std::string& path, std::string* error) const;
  // What else is on the display, for a failure that the pixels alone do not explain:
  // its clients, the keyboard focus, what the clipboard offers, the root window's
  // properties (an input method's or another session's). Gives the file written.
  std::string WriteDisplayState(const std::string& name) const;
  // A PNG of the window only, frame included.
  bool SaveWindowShot(const std::string& path, std::string* error) const;
  // The session that is running now, if any (for screenshots of failing checks).
  static ProgramSession* Active();

 private:
  explicit ProgramSession(SessionConfig config) : config_(std::move(config)) {}
  bool StartProgram(std::string* error);
  bool LeaveVirtualDesktop(std::string* error);
  bool LocateWindow(std::string* error);
  void StopAll();

  SessionConfig config_;
  std::unique_ptr<XServer> server_;
  std::unique_ptr<XDisplay> display_;
  ChildProcess program_;
  ChildProcess clipboard_;
  std::unique_ptr<WinePrefix> wine_;
  Window main_window_ = 0;
  WindowLayout layout_;
  bool used_ = false;
  // Wine reads the X clipboard anew at most this often; a paste waits for it.
  static constexpr Clock::duration kWineRefresh = std::chrono::milliseconds(2500);
  Clock::time_point window_shown_{};
  Clock::time_point wine_clipboard_read_{};
};

// Time the harness allows, generous enough for a loaded machine.
Clock::duration WindowDeadline(FrontEnd front_end);

// Polls `condition` until it holds or the deadline passes; true when it held.
template <typename Condition>
bool WaitUntil(Clock::duration timeout, Condition condition) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace yaoheng::e2e
