// The Win32 message queue under the program's window: the quit request and the pause's wait.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "main_window_fixture.h"
#include "platform/ports.h"

namespace yaoheng::platform::win32 {
namespace {

class EventQueueTest : public MainWindowTest {};

// A window that records the messages from kFirstOrdered up as they are handled: +n as
// message n comes in, -n when its handler returns; `inside` runs in between.
constexpr UINT kFirstOrdered = WM_APP + 1;
std::vector<int> handled;
std::function<void(int)> inside;

LRESULT CALLBACK OrderedProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message < kFirstOrdered || message > kFirstOrdered + 10) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  const int n = static_cast<int>(message - kFirstOrdered) + 1;
  handled.push_back(n);
  if (inside) inside(n);
  handled.push_back(-n);
  return 0;
}

TEST_F(EventQueueTest, QueueKeepsTheQuitRequestUntilItIsTaken) {
  PostQuitMessage(5);
  PostMessageW(Main(), WM_NULL, 0, 0);
  EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kOther);
  EXPECT_EQ(queue_.TakeAndHandle(), std::nullopt);
  EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kQuit);
  EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kQuit);
  // Still in the thread's own queue, where a modal loop (the notice's) looks for it.
  MSG quit{};
  ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_EQ(queue_.TakeAndHandle(), 5);
  EXPECT_EQ(queue_.PeekNext(), EventQueue::Next::kNone);
}

// Posted messages reach their window once each and in the order posted, however looks,
// takes and nested loops (a pause inside a handler) interleave.
TEST_F(EventQueueTest, MessagesAreHandledOnceEachInTheOrderPosted) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = OrderedProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"yaoheng_order_test";
  ASSERT_NE(RegisterClassW(&window_class), 0);
  const HWND target = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(target, nullptr);

  struct Case {
    const char* name;
    std::function<void(EventQueueWin32&)> drive;
    std::function<void(EventQueueWin32&, int)> inside;
    std::vector<int> expected;
  };
  // The fixture's Pump, bounded: a queue that hands a message out again fails the test
  // instead of hanging it.
  const auto pump = [](EventQueueWin32& queue) {
    for (int i = 0; i < 10 && queue.PeekNext() == EventQueue::Next::kOther; ++i) {
      queue.TakeAndHandle();
    }
  };
  const Case cases[] = {
      {"looked at, then taken", pump, nullptr, {1, -1, 2, -2, 3, -3}},
      {"looked at twice before the take",
       [&](EventQueueWin32& queue) {
         EXPECT_EQ(queue.PeekNext(), EventQueue::Next::kOther);
         EXPECT_EQ(queue.PeekNext(), EventQueue::Next::kOther);
         queue.TakeAndHandle();
         EXPECT_EQ(handled, (std::vector<int>{1, -1}));
         pump(queue);
       },
       nullptr,
       {1, -1, 2, -2, 3, -3}},
      {"taken without a look",
       [&](EventQueueWin32& queue) {
         queue.TakeAndHandle();
         pump(queue);
       },
       nullptr,
       {1, -1, 2, -2, 3, -3}},
      {"the first handler runs a pause's loop",
       pump,
       [&](EventQueueWin32& queue, int n) {
         if (n == 1 && handled.size() == 1) pump(queue);  // its first entry only
       },
       {1, 2, -2, 3, -3, -1}},
      {"the first handler looks and returns",
       pump,
       [](EventQueueWin32& queue, int n) {
         if (n == 1) {
           EXPECT_EQ(queue.PeekNext(), EventQueue::Next::kOther);
         }
       },
       {1, -1, 2, -2, 3, -3}},
      {"the first handler posts one more",
       pump,
       [&](EventQueueWin32&, int n) {
         if (n == 1) PostMessageW(target, kFirstOrdered + 3, 0, 0);
       },
       {1, -1, 2, -2, 3, -3, 4, -4}},
  };
  SetFocus(Handle(kButtonId));  // no blinking caret: its timer would come between
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pump();
    handled.clear();
    inside = c.inside ? std::function<void(int)>([&](int n) { c.inside(queue_, n); }) : nullptr;
    for (UINT i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageW(target, kFirstOrdered + i, 0, 0));
    c.drive(queue_);
    inside = nullptr;
    pump(queue_);  // whatever was left behind would come now, out of order
    EXPECT_EQ(handled, c.expected);
  }
  DestroyWindow(target);
  UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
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
