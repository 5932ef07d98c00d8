// The Win32 message queue under the program's window: the quit request and the pause's wait.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>

#include "main_window_fixture.h"
#include "platform/ports.h"

namespace yaoheng::platform::win32 {
namespace {

class EventQueueTest : public MainWindowTest {};

TEST_F(EventQueueTest, QueueKeepsTheQuitRequestUntilItIsTaken) {
  PostQuitMessage(5);
  PostMessageW(Main(), WM_NULL, 0, 0);
  EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kOther);
  EXPECT_EQ(queue_.TakeAndHandle(), std::nullopt);
  EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kQuit);
  EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kQuit);
  EXPECT_EQ(queue_.TakeAndHandle(), 5);
  EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kNone);
}

TEST_F(EventQueueTest, PauseWaitWakesForAMessageAlreadySeen) {
  // No blinking caret, whose timer would wake any wait.
  SetFocus(Handle(kButtonId));
  Pump();
  PostMessageW(Main(), WM_NULL, 0, 0);
  ASSERT_EQ(queue_.PeekNext(), EventQueue::Next::kOther);  // seen, still queued
  const auto start = std::chrono::steady_clock::now();
  queue_.WaitForEvent(60000);
  // Without waking for queued input the wait would last the full minute.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  Pump();
}

// A pause's loop with the quit request pending: the wait must wait for new input, not
// return at once for the quit every time, however the queue learnt of the request.
TEST_F(EventQueueTest, PauseWithQuitPendingDoesNotSpin) {
  SetFocus(Handle(kButtonId));
  Pump();
  for (const bool through_port : {true, false}) {
    SCOPED_TRACE(through_port ? "posted through the queue" : "posted by the thread itself");
    if (through_port) {
      queue_.PostQuit(3);
    } else {
      PostQuitMessage(3);
    }
    constexpr DWORD kPauseMs = 200;
    const DWORD start = GetTickCount();
    int waits = 0;
    while (GetTickCount() - start <= kPauseMs) {
      while (queue_.PeekNext() == EventQueue::Next::kOther) queue_.TakeAndHandle();
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed <= kPauseMs) queue_.WaitForEvent(kPauseMs - elapsed + 1);
      ASSERT_LT(++waits, 100);  // a wait that returns at once makes thousands
    }
    EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kQuit);
    EXPECT_EQ(queue_.TakeAndHandle(), 3);
    EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kNone);
  }
}

}  // namespace
}  // namespace yaoheng::platform::win32
