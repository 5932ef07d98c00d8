#include "event_queue_win32.h"

#include "platform/key_press.h"

namespace yaoheng::platform::win32 {
namespace {

bool KeyDown(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

}  // namespace

Key KeyFromVirtualKey(WPARAM virtual_key) {
  switch (virtual_key) {
    case VK_TAB:
      return Key::kTab;
    case VK_ESCAPE:
      return Key::kEscape;
    case VK_RETURN:  // also the keypad's Enter
      return Key::kEnter;
    case VK_F1:
      return Key::kF1;
    case VK_SPACE:
      return Key::kSpace;
    default:
      return Key::kOther;
  }
}

EventQueue::Next EventQueueWin32::PeekNext() {
  if (taken_.has_value()) return Next::kOther;
  // A quit request known to be pending is only looked at: taken and put back, it would
  // count as new input and end the pause's next wait at once, every time.
  const UINT remove = quit_seen_ == QuitSeen::kPending ? PM_NOREMOVE : PM_REMOVE;
  MSG message{};
  if (!PeekMessageW(&message, nullptr, 0, 0, remove)) {
    quit_seen_ = QuitSeen::kNotPending;
    return Next::kNone;
  }
  if (message.message == WM_QUIT) {
    // The quit request stays queued until the event loop takes it, and a modal loop
    // run before then must find it too: one taken goes back at once (the request is a
    // state of the queue, not a place in it, so nothing moves behind it).
    if (remove == PM_REMOVE) PostQuitMessage(static_cast<int>(message.wParam));
    quit_seen_ = QuitSeen::kPending;
    return Next::kQuit;
  }
  if (remove == PM_REMOVE) taken_ = message;
  // WM_QUIT comes only after the posted messages: whether it is behind this one is open.
  quit_seen_ = QuitSeen::kUnknown;
  return Next::kOther;
}

std::optional<int> EventQueueWin32::TakeAndHandle() {
  MSG message{};
  if (taken_.has_value()) {
    message = *taken_;
    taken_.reset();
  } else {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      quit_seen_ = QuitSeen::kNotPending;
      return static_cast<int>(message.wParam);  // WM_QUIT
    }
    if (got == -1) {  // only for a bad window filter, which this has not
      quit_seen_ = QuitSeen::kUnknown;
      return std::nullopt;
    }
  }
  quit_seen_ = QuitSeen::kUnknown;
  if (PreTranslate(message)) return std::nullopt;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return std::nullopt;
}

bool EventQueueWin32::PreTranslate(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  WindowEvents* events = windows_.events();
  if (events == nullptr || !windows_.IsProgramWindow(message.hwnd)) return false;

  // GetKeyState gives the modifiers as they were when this message was queued.
  Modifiers modifiers;
  modifiers.shift = KeyDown(VK_SHIFT);
  modifiers.ctrl = KeyDown(VK_CONTROL);
  modifiers.alt =
      KeyDown(VK_MENU) || (message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29)) != 0);
  const KeyVerdict verdict = events->PreTranslateKey(windows_.UnitOf(GetFocus()),
                                                     KeyFromVirtualKey(message.wParam), modifiers);
  return ApplyKeyVerdict(verdict, windows_, modifiers);
}

void EventQueueWin32::PostQuit(int code) {
  PostQuitMessage(code);
  quit_seen_ = QuitSeen::kPending;
}

void EventQueueWin32::WaitForEvent(std::uint32_t timeout_ms) {
  if (taken_.has_value()) return;  // an event is waiting: the one the last look took
  // A pause waits right after it has looked at the queue, so the answer is known then
  // and the look for WM_QUIT (one more round trip to Wine's server) is not repeated.
  bool quit_pending = quit_seen_ == QuitSeen::kPending;
  if (quit_seen_ == QuitSeen::kUnknown) {
    MSG quit{};
    quit_pending = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
  }
  if (quit_pending) {
    // A pending WM_QUIT counts as available input, so MWMO_INPUTAVAILABLE would return
    // at once, every time. Wait for input that arrives from now on instead.
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms, QS_ALLINPUT, 0);
    return;
  }
  // MWMO_INPUTAVAILABLE: also return for messages that are queued but already seen.
  MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

std::uint32_t TickCounterWin32::Ticks() const { return GetTickCount(); }

}  // namespace yaoheng::platform::win32
