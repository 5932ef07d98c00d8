// The operations the platform-neutral layers need from a platform, as small abstract
// interfaces. A front end (win32/, qt/, web/) implements them; tests/support implements
// them headlessly. No platform header may be included here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/description.h"

namespace yaoheng::platform {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Half-open rectangle: [left, right) x [top, bottom).
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The drawing surface of one native control. Every call stands alone: it takes the
// control's device context, selects the control's font, draws, and gives it back, so
// the result is on the screen when the call returns. Texts are code page 936 bytes.
class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;
  // Whether the native control still exists; false before it is built and after it
  // has been destroyed.
  virtual bool Exists() const = 0;
  virtual Size ClientSize() const = 0;
  virtual void FillRect(const Rect& area, Colour colour) = 0;
  // Extent of the text drawn as one line in the control's font.
  virtual Size MeasureText(std::string_view gbk) = 0;
  // Draws one line with its top-left corner at `at`, nothing painted behind the glyphs,
  // no wrapping, no tab expansion, clipped to the client area.
  virtual void DrawTextAt(Point at, std::string_view gbk, Colour colour) = 0;
  // What a screen reader reads of the panel: the lines of text that show on it, one per
  // element, in the order drawn. The last `added` of them have just been drawn and are
  // to be announced; with 0 nothing is new and lines were taken away (the panel, or part
  // of it, turned blank). Called only when the lines change.
  virtual void SetReadableLines(const std::vector<std::string>& gbk_lines, std::size_t added) = 0;
};

// Keys that the window's pre-translation looks at; everything else is kOther. The values
// are fixed: the page sends them as numbers.
enum class Key : std::int32_t {
  kOther = 0,
  kTab = 1,
  kEscape = 2,
  kEnter = 3,
  kF1 = 4,
  kSpace = 5
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What the window's pre-translation decided about a key press.
struct KeyVerdict {
  enum class Action {
    kPass,       // not the window's: give it to the focused control as usual
    kConsume,    // swallowed: nothing happens
    kMoveFocus,  // consumed; the focus goes to `focus_target`
    kClose,      // consumed; the window gets a close request
  };
  Action action = Action::kPass;
  UnitId focus_target = 0;
};

// The events a native window system raises towards the shell. The shell implements
// this; a front end calls it from its window procedures and event handlers.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // A unit raised an event (for example a button's click). The shell looks up the
  // bound routine and calls it unless handlers are blocked.
  virtual void RaiseEvent(UnitId unit, EventKind event) = 0;
  // Keyboard pre-translation for a key press addressed to `focused` (0 if none).
  virtual KeyVerdict PreTranslateKey(UnitId focused, Key key, Modifiers modifiers) = 0;
  // The control that gets the focus when the window is activated and no control
  // remembered from the last deactivation still exists.
  virtual UnitId FirstFocus() const = 0;
  // The platform asks a panel to redraw an area of its client area.
  virtual void PanelRepaint(UnitId panel, const Rect& area) = 0;
  // A panel's size changed.
  virtual void PanelResized(UnitId panel) = 0;
  // One of the program's windows has been destroyed (the quit rule runs here).
  virtual void WindowDestroyed(UnitId window) = 0;
};

// The native windows of the program.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Builds the window and its controls, hidden, from the description, and keeps
  // `events` for everything they raise. False if any of them cannot be created.
  virtual bool CreateMainWindow(const WindowDescription& description, WindowEvents& events) = 0;
  // Shows the built window in its normal state and activates it.
  virtual void ShowMainWindow() = 0;
  virtual bool Exists(UnitId unit) const = 0;
  // Content of an edit box as UTF-16, as the box shows it now.
  virtual std::u16string ReadEditText(UnitId edit_box) const = 0;
  // The drawing surface of a panel; valid for the life of the window system, also
  // before the control exists and after it is gone (then Exists() is false).
  virtual DrawingSurface& Surface(UnitId panel) = 0;
  // Destroys whatever windows still exist, without raising events.
  virtual void DestroyAll() = 0;
  // What a key verdict does (ApplyKeyVerdict, key_press.h). Gives `unit` the keyboard
  // focus, as Tab (Shift+Tab when `backwards`) would; nothing if it does not exist.
  virtual void FocusUnit(UnitId unit, bool backwards) = 0;
  // The main window gets a close request, as from its close box.
  virtual void RequestClose() = 0;
};

// The event queue of the user-interface thread.
class EventQueue {
 public:
  enum class Next { kNone, kQuit, kOther };
  virtual ~EventQueue() = default;
  // Looks at the next event without removing it.
  virtual Next PeekNext() = 0;
  // Takes the next event, waiting while there is none. The quit request is returned
  // as its code; any other event is pre-translated (WindowEvents::PreTranslateKey),
  // translated and dispatched, and nullopt is returned.
  virtual std::optional<int> TakeAndHandle() = 0;
  virtual void PostQuit(int code) = 0;
  // Blocks until an event other than a pending quit request is waiting, or until
  // `timeout_ms` milliseconds have passed. May return early.
  virtual void WaitForEvent(std::uint32_t timeout_ms) = 0;
};

// Milliseconds since the system started, unsigned 32-bit, wrapping after 2^32.
class TickCounter {
 public:
  virtual ~TickCounter() = default;
  virtual std::uint32_t Ticks() const = 0;
};

// The process itself.
class Process {
 public:
  virtual ~Process() = default;
  // Paths are UTF-16, as both platforms' APIs can take them, with '/' or '\\' between
  // their parts. (std::filesystem would pull a large part of the C++ runtime into a
  // statically linked program for one folder name.)
  virtual std::u16string ProgramFile() const = 0;
  virtual bool SetWorkingDirectory(const std::u16string& folder) = 0;
  // A modal message box with the error icon and one OK button, owned by no window.
  virtual void ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) = 0;
  // Ends the process. Does not return on a real platform; a test platform may throw.
  virtual void Exit(int status) = 0;
};

// Everything a front end supplies, handed to the shell at start.
struct Platform {
  WindowSystem& windows;
  EventQueue& queue;
  TickCounter& ticks;
  Process& process;
};

}  // namespace yaoheng::platform
