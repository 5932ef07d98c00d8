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

#include "harness/image.h"
#include "harness/process.h"
#include "harness/session.h"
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

// Where the window stands, in screen coordinates; the panel is the black block of the
// panel's stored size found on the screen.
struct WindowLayout : WindowPlace {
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

// The program on the X server itself: its window is found among the X windows by its
// title, and the panel in it.
class ProgramSession : public Session {
 public:
  // Starts the X server and the program and waits until its window stands on the screen.
  static std::unique_ptr<ProgramSession> Launch(const SessionConfig& config, std::string* error);
  ~ProgramSession() override;  // ends the program (and what it started) and the X server

  FrontEnd front_end() const { return config_.front_end; }
  const char* FrontEndName() const;
  const WindowLayout& layout() const { return layout_; }
  const WindowPlace& place() const override { return layout_; }

  // The close box of the title bar: Wine draws one and it is clicked where the frame's
  // geometry puts it; without a window manager the Qt window has none, and the harness
  // sends what a window manager sends when its close box is clicked (WM_DELETE_WINDOW).
  void ClickCloseBox() override;

  // Top-level windows on the screen other than the program's main window (or, under
  // Wine, the desktop): a message box would be one. Always known.
  std::optional<int> OtherVisibleWindows() const override;

  // Puts UTF-8 text on the X clipboard and presses Ctrl+V, as a user pasting it would.
  bool Paste(const std::string& utf8, std::string* error);

  // What else is on the display, for a failure that the pixels alone do not explain:
  // its clients, the keyboard focus, what the clipboard offers, the root window's
  // properties (an input method's or another session's). Gives the file written.
  std::string WriteDisplayState(const std::string& name) const;

 private:
  explicit ProgramSession(SessionConfig config)
      : Session(config.work_dir, config.dpi), config_(std::move(config)) {}
  // Without a window manager keys go to the window under the pointer: after the click
  // the pointer rests on the panel again.
  void ClickOnScreen(Point on_screen) override;
  bool StartProgram(std::string* error);
  bool LeaveVirtualDesktop(std::string* error);
  bool LocateWindow(std::string* error);

  SessionConfig config_;
  ChildProcess clipboard_;
  std::unique_ptr<WinePrefix> wine_;
  Window main_window_ = 0;
  WindowLayout layout_;
  // Wine reads the X clipboard anew at most this often; a paste waits for it.
  static constexpr Clock::duration kWineRefresh = std::chrono::milliseconds(2500);
  Clock::time_point window_shown_{};
  Clock::time_point wine_clipboard_read_{};
};

// Time the harness allows, generous enough for a loaded machine.
Clock::duration WindowDeadline(FrontEnd front_end);

}  // namespace yaoheng::e2e
