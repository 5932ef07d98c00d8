// What every start of the program under test stands on, whichever way it is started: a
// private X server and the harness's connection to it, the program as a child process,
// where its window was found, input through the X server and pictures of the screen.
// Two kinds start and locate the window their own way: `ProgramSession`, the program on
// the X server itself (Qt, or Wine), and `WestonSession`, the Linux program on Wayland.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "harness/image.h"
#include "harness/process.h"
#include "harness/stored_window.h"
#include "harness/x_display.h"
#include "support/poll.h"

namespace yaoheng::e2e {

// Polls `condition` until it holds or the deadline passes; true when it held.
template <typename Condition>
bool WaitUntil(Clock::duration timeout, Condition condition) {
  return testing::PollUntil(timeout, std::chrono::milliseconds(10), condition).has_value();
}

// A length of the window description (96-DPI pixels) at `dpi`, rounded half away from
// zero as the Windows program scales its layout.
int ScaledLength(int length, int dpi);
Rect Scaled(const Rect& stored, int dpi);

// Where the window stands on the screen, as every kind of session finds it.
struct WindowPlace {
  Rect outer;    // the window with its frame and title bar, as far as the screen shows them
  Point client;  // top-left corner of the client area
  Rect panel;    // the panel, or the part of it that the client area shows
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// What the name box shows: columns of its inside that hold dark (text or caret) pixels.
struct NameBoxInk {
  int dark_columns = 0;
  int first_column = -1;  // relative to the box's inside
  int tallest_run = 0;    // longest vertical run of dark pixels in one column
  // Text being composed by an input method, as the box draws it: highlighted (pixels of
  // a strong colour) or underlined (a dark row longer than any glyph's stroke).
  bool composition_shown = false;
};
// The name box of a client area whose top-left corner stands at `client`, drawn at `dpi`.
NameBoxInk ReadNameBoxAt(const XDisplay& x, Point client, int dpi = 96);

class Session {
 public:
  // Ends the program and the X server (a kind ends what else it started first).
  virtual ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& work_dir() const { return work_dir_; }
  // The harness's connection: reading the screen changes nothing the session keeps.
  XDisplay& x() const { return *display_; }
  // The private X server's display, ":N", for anything else started on it.
  const std::string& display_name() const { return server_->display_name(); }
  // The display's scale in DPI; the stored rectangles are scaled by it.
  int dpi() const { return dpi_; }
  // Where the window was found once it first stood painted.
  virtual const WindowPlace& place() const = 0;

  // A point of the client area in the description's pixels, on the screen.
  Point OnScreen(Point stored) const {
    return {place().client.x + ScaledLength(stored.x, dpi_),
            place().client.y + ScaledLength(stored.y, dpi_)};
  }
  Point InClient(Point p) const { return {place().client.x + p.x, place().client.y + p.y}; }
  Rect InClient(const Rect& r) const { return r.Offset(place().client); }
  Image CapturePanel() const { return display_->Capture(place().panel); }
  NameBoxInk ReadNameBox() const { return ReadNameBoxAt(*display_, place().client, dpi_); }

  // Input through the X server.
  void PressKey(unsigned long keysym, Modifiers modifiers = {}) {
    display_->PressKey(keysym, modifiers);
  }
  void TypeText(const std::string& text) { display_->TypeText(text); }
  // A click at a point given in the description's pixels.
  void ClickAt(Point in_client) { ClickOnScreen(OnScreen(in_client)); }
  void ClickButton() { ClickAt(StoredButton().Centre()); }
  // The close box of the window's title bar, or what a window manager sends for it.
  virtual void ClickCloseBox() = 0;

  bool ProgramRunning() { return program_.Running(); }
  std::optional<int> WaitForExit(Clock::duration timeout) { return program_.WaitForExit(timeout); }
  pid_t program_pid() const { return program_.pid(); }
  // Windows of the program other than its main window (a message box would be one);
  // nullopt where the session cannot see them.
  virtual std::optional<int> OtherVisibleWindows() const = 0;

  // A PNG of the whole screen.
  bool SaveScreenshot(const std::string& path, std::string* error) const;
  // A PNG of the window only, frame included.
  bool SaveWindowShot(const std::string& path, std::string* error) const;
  // The session that is running now, if any (for screenshots of failing checks).
  static Session* Active();

 protected:
  Session(std::string work_dir, int dpi) : work_dir_(std::move(work_dir)), dpi_(dpi) {}
  // Makes the session's folder and starts the X server, once `program` is known to be
  // built; from then on the session is the active one.
  bool StartDisplay(const std::string& program, std::string* error);
  // Ends the connection and the X server; the kind's own order of ending calls it.
  void StopDisplay();
  // A click at a point of the screen, with the pointer where the kind wants it after.
  virtual void ClickOnScreen(Point on_screen) = 0;

  ChildProcess program_;

 private:
  std::string work_dir_;
  int dpi_ = 96;
  std::unique_ptr<XServer> server_;
  std::unique_ptr<XDisplay> display_;
};

}  // namespace yaoheng::e2e
