/*
 * Turns passes of Qt's event dispatcher into a peek-then-take queue and supplies a millisecond
 * tick count. The quit code and the handled-ahead flag carry what a peek found to the take that
 * follows. Without a dispatcher, peeking reports nothing and both waits return at once.
 */
#include "event_queue_qt.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>

namespace yaoheng::platform::qt {

EventQueue::Next EventQueueQt::PeekNext() {
  if (quit_code_) {
    handled_ahead_ = false;
    return Next::kQuit;
  }
  // A second peek before the take runs no further pass, so one take settles both.
  if (handled_ahead_) return Next::kOther;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) return Next::kNone;
  // Events handled in this pass may post the quit request; it comes first then.
  const bool handled = dispatcher->processEvents(QEventLoop::AllEvents);
  if (quit_code_) return Next::kQuit;
  handled_ahead_ = handled;
  return handled ? Next::kOther : Next::kNone;
}

std::optional<int> EventQueueQt::TakeAndHandle() {
  if (quit_code_) {
    const int code = *quit_code_;
    quit_code_.reset();
    handled_ahead_ = false;
    return code;
  }
  if (handled_ahead_) {
    handled_ahead_ = false;
    return std::nullopt;
  }
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    // No earlier pass stands for this take, so it blocks until something arrives.
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return std::nullopt;
}

void EventQueueQt::PostQuit(int code) { quit_code_ = code; }

void EventQueueQt::WaitForEvent(std::uint32_t timeout_ms) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) return;
  // The timer's own event ends the wait at the deadline.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  // QTimer takes an int: 4294967295 is cut to 2147483647, where a bare cast would give -1.
  deadline.start(static_cast<int>(std::min<std::uint32_t>(timeout_ms, INT_MAX)));
  dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

std::uint32_t TickCounterQt::Ticks() const {
  const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
  // Narrowing is modulo 2^32: 4294967301 ms reads as 5.
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}

}  // namespace yaoheng::platform::qt
