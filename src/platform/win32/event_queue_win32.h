// The user-interface thread's message queue and the tick counter, on Win32.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/ports.h"
#include "window_system_win32.h"

namespace yaoheng::platform::win32 {

// The key a virtual-key code stands for in the window's pre-translation.
Key KeyFromVirtualKey(WPARAM virtual_key);

class EventQueueWin32 final : public EventQueue {
 public:
  explicit EventQueueWin32(WindowSystemWin32& windows) : windows_(windows) {}

  Next PeekNext() override;
  std::optional<int> TakeAndHandle() override;
  void PostQuit(int code) override;
  void WaitForEvent(std::uint32_t timeout_ms) override;

 private:
  // Gives a key press addressed to the program's windows to the shell's pre-translation
  // and carries out the verdict. True when the message is consumed.
  bool PreTranslate(const MSG& message);

  WindowSystemWin32& windows_;
  // The message the last look took out of the thread's queue, not handled yet. A look
  // takes what it finds (under Wine each call on the queue is a round trip to its
  // server, and a look and then a take would be two); it is still the next event, so
  // every later look, take or wait treats it as the head of the queue. It is handed on
  // before it is dispatched, since a handler may look at the queue again.
  std::optional<MSG> taken_;
  // Whether WM_QUIT waits in the queue, as far as this thread has seen: each look at the
  // queue and each post of it tells; a dispatched message may run a modal loop that
  // takes it, so after one the answer is unknown again.
  enum class QuitSeen { kUnknown, kPending, kNotPending };
  QuitSeen quit_seen_ = QuitSeen::kUnknown;
};

class TickCounterWin32 final : public TickCounter {
 public:
  std::uint32_t Ticks() const override;
};

}  // namespace yaoheng::platform::win32
