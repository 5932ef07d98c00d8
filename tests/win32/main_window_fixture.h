// MainWindow as WindowSystemWin32 builds it, with a stand-in for the shell, for the tests
// of the Win32 front end; and what they read of a window through user32.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "event_queue_win32.h"
#include "platform/ports.h"
#include "ui/main_window.h"
#include "window_system_win32.h"

namespace yaoheng::platform::win32 {

using ui::kButtonId;
using ui::kEditBoxId;
using ui::kLabelId;
using ui::kMainWindowId;
using ui::kPanelId;

inline const WindowDescription& Description() { return ui::MainWindowDescription(); }

// The shell's side of the window system: records what reaches it and answers keys and
// the first focus with the window's own rules.
class RecordingEvents final : public WindowEvents {
 public:
  explicit RecordingEvents(const WindowSystemWin32& windows) : windows_(windows) {}

  void RaiseEvent(UnitId unit, EventKind) override { clicks.push_back(unit); }
  KeyVerdict PreTranslateKey(UnitId focused, Key key, Modifiers modifiers) override {
    return ui::PreTranslateKey(Description(), focused, key, modifiers);
  }
  UnitId FirstFocus() const override { return ui::FocusOrder(Description()).front(); }
  void PanelRepaint(UnitId panel, const Rect& area) override {
    repaints.push_back({panel, area});
    if (on_repaint) on_repaint(panel, area);
  }
  void PanelResized(UnitId panel) override { resized.push_back(panel); }
  void WindowDestroyed(UnitId window) override {
    destroyed.push_back(window);
    // The quit rule asks right here whether anything is left.
    for (const UnitId unit : {kMainWindowId, kEditBoxId, kLabelId, kPanelId, kButtonId}) {
      if (windows_.Exists(unit)) left_when_destroyed.push_back(unit);
    }
  }

  struct Repaint {
    UnitId panel;
    Rect area;
  };
  std::vector<UnitId> clicks;
  std::vector<Repaint> repaints;
  std::vector<UnitId> resized;
  std::vector<UnitId> destroyed;
  std::vector<UnitId> left_when_destroyed;
  // What the shell does with a repaint, where a test needs it done.
  std::function<void(UnitId, const Rect&)> on_repaint;

 private:
  const WindowSystemWin32& windows_;
};

// MainWindow built and shown as at start-up.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(windows_.CreateMainWindow(Description(), events_));
    windows_.ShowMainWindow();
    Pump();
  }

  // Handles what is waiting, as ProcessPendingEvents does.
  void Pump() {
    while (queue_.PeekNext() == EventQueue::Next::kOther) queue_.TakeAndHandle();
  }

  HWND Handle(UnitId unit) const { return windows_.HandleOf(unit); }
  HWND Main() const { return windows_.main_window(); }
  UnitId Focused() const { return windows_.UnitOf(GetFocus()); }

  RecordingEvents events_{windows_};
  WindowSystemWin32 windows_{GetModuleHandleW(nullptr)};
  EventQueueWin32 queue_{windows_};
};

inline std::wstring Text(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return buffer;
}

inline std::wstring ClassName(HWND window) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, 256);
  return buffer;
}

inline Size IconSize(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAP bitmap{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return {bitmap.bmWidth, bitmap.bmHeight};
}

inline LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
inline LONG_PTR ExStyle(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

}  // namespace yaoheng::platform::win32
