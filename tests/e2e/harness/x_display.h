// A private X server (Xvfb) and the harness's own connection to it: real X input through
// XTest, pixels read back with XGetImage, and the top-level windows as X sees them.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/image.h"
#include "harness/process.h"

namespace yaoheng::e2e {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

// Xvfb on a display number it picks itself (-displayfd), 1024x768x24, ended on
// destruction.
class XServer {
 public:
  static std::unique_ptr<XServer> Start(const std::string& log_file, std::string* error);
  ~XServer();
  const std::string& display_name() const { return display_name_; }  // ":N"

 private:
  XServer() = default;
  ChildProcess process_;
  std::string display_name_;
};

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

struct TopLevel {
  Window window = 0;
  std::string title;
  Rect rect;  // the X window's own rectangle on the screen, frame not included
  bool viewable = false;
};

class XDisplay {
 public:
  static std::unique_ptr<XDisplay> Open(const std::string& display_name, std::string* error);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  Display* raw() const { return display_; }

  Image Capture(const Rect& rect) const;  // screen coordinates, clipped to the screen
  Image CaptureScreen() const { return Capture({0, 0, kScreenWidth, kScreenHeight}); }

  // Real input, as a keyboard and a mouse would produce it.
  void PressKey(unsigned long keysym, Modifiers modifiers = {});
  // Letters, digits and the space bar.
  void TypeText(const std::string& text);
  void MovePointer(Point at);
  void Click(Point at);

  // The root's children, top of the stacking order last.
  std::vector<TopLevel> TopLevels() const { return Children(DefaultRootWindow(display_)); }
  // A window's children, top of the stacking order last.
  std::vector<TopLevel> Children(Window parent) const;
  // Whether some client owns the CLIPBOARD selection.
  bool ClipboardOwned() const;
  // _NET_FRAME_EXTENTS left, right, top, bottom, where a window manager set them.
  std::optional<std::vector<long>> FrameExtents(Window window) const;
  // Gives a window the keyboard focus, as a window manager does for the active window.
  void Focus(Window window);
  // What a window manager sends when the user clicks a window's close box.
  void RequestClose(Window window);

 private:
  explicit XDisplay(Display* display) : display_(display) {}
  void KeyEvent(unsigned long keysym, bool down);
  Display* display_ = nullptr;
};

}  // namespace yaoheng::e2e
