/*
 * Takes the page's queued events one at a time for the program's loop and suspends the module in
 * yh_wait while none waits; a pending quit request goes ahead of queued events.
 */
#include <emscripten.h>

#include <algorithm>
#include <climits>

#include "front_end_web.h"
#include "page_imports.h"

namespace yaoheng::platform::web {

EventQueue::Next EventQueueWeb::PeekNext() {
  if (quit_code_) return Next::kQuit;
  return yh_queue_length() > 0 ? Next::kOther : Next::kNone;
}

std::optional<int> EventQueueWeb::TakeAndHandle() {
  while (true) {
    if (quit_code_) {
      const int code = *quit_code_;
      quit_code_.reset();
      return code;
    }
    std::int32_t fields[7] = {};
    if (yh_take_event(fields) != 0) {
      windows_.Dispatch(fields);
      return std::nullopt;
    }
    // Nothing waits: give the page back to the browser until something is queued.
    yh_wait(-1);
  }
}

void EventQueueWeb::WaitForEvent(std::uint32_t timeout_ms) {
  if (yh_queue_length() > 0) return;
  // Clamped because a value above INT_MAX would turn negative in the cast, and a negative timeout
  // has no deadline: 0xFFFFFFFF becomes 2147483647.
  yh_wait(static_cast<int>(std::min<std::uint32_t>(timeout_ms, INT_MAX)));
}

std::uint32_t TickCounterWeb::Ticks() const {
  // By way of 64 bits, since a double beyond 32 bits has no defined direct conversion:
  // 4294967301.7 gives 5.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

}  // namespace yaoheng::platform::web
