// The user-interface thread's queue on Qt's event dispatcher, and the tick counter.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ports.h"

namespace yaoheng::platform::qt {

// Qt hands its events out only by dispatching them, one pass of its dispatcher at a
// time, and cannot show one without handling it. So the queue looks ahead by a pass
// that does not wait: PeekNext handles what is waiting and reports whether there was
// anything, and the TakeAndHandle that follows has nothing left to do. Key presses are
// pre-translated on their way to the widgets (WindowSystemQt's key filter). The quit
// request is the queue's own state: PeekNext reports it before anything else and it
// stays pending until TakeAndHandle takes it.
class EventQueueQt final : public EventQueue {
 public:
  Next PeekNext() override;
  std::optional<int> TakeAndHandle() override;
  void PostQuit(int code) override;
  // Waits in the dispatcher until it has handled something or the deadline's timer
  // has fired. A pending quit request does not end the wait.
  void WaitForEvent(std::uint32_t timeout_ms) override;

 private:
  std::optional<int> quit_code_;
  // PeekNext's pass handled events that the next TakeAndHandle stands for.
  bool handled_ahead_ = false;
};

// A monotonic millisecond count, truncated to 32 bits so that it wraps like the
// platform's tick count.
class TickCounterQt final : public TickCounter {
 public:
  std::uint32_t Ticks() const override;
};

}  // namespace yaoheng::platform::qt
