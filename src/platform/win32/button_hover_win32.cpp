#include "button_hover_win32.h"

#include <unordered_map>

namespace yaoheng::platform::win32 {
namespace {

struct Tracked {
  WNDPROC original = nullptr;
  bool own_hover_asked = false;  // the hover asked for below has not arrived yet
};

// Per button; looked up on every message of the button, so not in a window property
// (a server call under Wine).
std::unordered_map<HWND, Tracked>& Buttons() {
  static std::unordered_map<HWND, Tracked> buttons;
  return buttons;
}

LRESULT CALLBACK SlowLeaveProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto found = Buttons().find(window);
  if (found == Buttons().end()) return DefWindowProcW(window, message, wparam, lparam);
  Tracked& tracked = found->second;
  const WNDPROC original = tracked.original;
  switch (message) {
    case WM_MOUSEHOVER: {
      // The second hover is the one asked for here: the button is lit already.
      if (tracked.own_hover_asked) {
        tracked.own_hover_asked = false;
        return 0;
      }
      const LRESULT result = CallWindowProcW(original, window, message, wparam, lparam);
      // Tracking anew replaces the button's: one more hover after kLeaveCheckMs, then
      // only the leaving, checked at that period.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window, kLeaveCheckMs};
      tracked.own_hover_asked = TrackMouseEvent(&track) != FALSE;
      return result;
    }
    case WM_MOUSELEAVE:
      tracked.own_hover_asked = false;
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      Buttons().erase(found);
      break;
    default:
      break;
  }
  return CallWindowProcW(original, window, message, wparam, lparam);
}

}  // namespace

bool SlowLeaveChecks(HWND button) {
  if (button == nullptr || Buttons().count(button) != 0) return false;
  Tracked& tracked = Buttons()[button];
  tracked.original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SlowLeaveProc)));
  if (tracked.original == nullptr) {
    Buttons().erase(button);
    return false;
  }
  return true;
}

}  // namespace yaoheng::platform::win32
