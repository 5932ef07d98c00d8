// The web front end's ports: MainWindow as elements of the page, the panel as a canvas,
// the page's event queue with the one suspending wait, and the process as the page.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"

namespace yaoheng::platform::web {

// Draws on the panel's canvas; every call has drawn when it returns. The page shows
// the canvas at the next frame, which comes while the program waits.
class CanvasSurface final : public DrawingSurface {
 public:
  bool Exists() const override { return attached_; }
  Size ClientSize() const override;
  void FillRect(const Rect& area, Colour colour) override;
  Size MeasureText(std::string_view gbk) override;
  void DrawTextAt(Point at, std::string_view gbk, Colour colour) override;
  // The page keeps its own live region from the lines drawn and the fills that blank the
  // whole panel (page_library.js).
  void SetReadableLines(const std::vector<std::string>&, std::size_t) override {}

  void Attach(UnitId panel) {
    panel_ = panel;
    attached_ = true;
  }
  void Detach() { attached_ = false; }

 private:
  UnitId panel_ = 0;
  bool attached_ = false;
};

class WindowSystemWeb final : public WindowSystem {
 public:
  bool CreateMainWindow(const WindowDescription& description, WindowEvents& events) override;
  void ShowMainWindow() override;
  bool Exists(UnitId unit) const override;
  std::u16string ReadEditText(UnitId edit_box) const override;
  DrawingSurface& Surface(UnitId panel) override { return surfaces_[panel]; }
  void DestroyAll() override;
  void FocusUnit(UnitId unit, bool backwards) override;
  void RequestClose() override;

  // Handles one event taken from the page's queue (fields as yh_take_event gives them).
  void Dispatch(const std::int32_t* fields);

 private:
  // The window box is gone: nothing exists any more; `tell` the shell so.
  void Destroy(bool tell);
  void OnKey(UnitId focused, std::int32_t key, Modifiers modifiers);

  WindowEvents* events_ = nullptr;
  UnitId window_unit_ = 0;
  bool created_ = false;
  bool destroyed_ = false;
  std::map<UnitId, UnitType> controls_;
  std::map<UnitId, CanvasSurface> surfaces_;
};

class EventQueueWeb final : public EventQueue {
 public:
  explicit EventQueueWeb(WindowSystemWeb& windows) : windows_(windows) {}
  Next PeekNext() override;
  std::optional<int> TakeAndHandle() override;
  void PostQuit(int code) override { quit_code_ = code; }
  // Suspends until the page queues an event or the deadline passes. A pending quit
  // request does not end the wait.
  void WaitForEvent(std::uint32_t timeout_ms) override;

 private:
  WindowSystemWeb& windows_;
  std::optional<int> quit_code_;
};

// performance.now(), truncated to 32 bits so that it wraps like a tick count.
class TickCounterWeb final : public TickCounter {
 public:
  std::uint32_t Ticks() const override;
};

class ProcessWeb final : public Process {
 public:
  // The page's path: the program is the page.
  std::u16string ProgramFile() const override;
  // A page has no working directory to change: nothing to do.
  bool SetWorkingDirectory(const std::u16string& folder) override;
  // A modal dialog of the page, waited for.
  void ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) override;
  // The page shows that the program has ended, and with what status.
  [[noreturn]] void Exit(int status) override;
};

}  // namespace yaoheng::platform::web
