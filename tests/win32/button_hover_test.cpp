// The button lights up under the pointer and goes out when the pointer leaves, with its
// leave check at the slower period once lit.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "button_hover_win32.h"
#include "main_window_fixture.h"

namespace yaoheng::platform::win32 {
namespace {

class ButtonHoverTest : public MainWindowTest {
 protected:
  // Pumps the queue until `condition` holds, for at most a generous deadline.
  template <typename Condition>
  bool PumpUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      queue_.WaitForEvent(20);
      Pump();
    }
    return true;
  }

  static TRACKMOUSEEVENT Tracking() {
    TRACKMOUSEEVENT query{sizeof(TRACKMOUSEEVENT), TME_QUERY, nullptr, 0};
    TrackMouseEvent(&query);
    return query;
  }

  bool Hot() const { return (SendMessageW(Handle(kButtonId), BM_GETSTATE, 0, 0) & 0x0200) != 0; }
};

TEST_F(ButtonHoverTest, LitButtonChecksForTheLeavingAtTheSlowerPeriodAndGoesOut) {
  const HWND button = Handle(kButtonId);
  RECT rect{};
  GetWindowRect(button, &rect);
  // The button's own first move asks for a hover at once; the hover lights it. The
  // pointer goes on moving over the button until it lights, as a hand does: a single
  // move right after the window was shown did not always reach the button under Wine.
  const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
  int moves = 0;
  ASSERT_TRUE(PumpUntil([&] {
    if (Hot()) return true;
    SetCursorPos(x + (moves++ % 2), y);
    return false;
  })) << "the button never lit up";
  ASSERT_TRUE(PumpUntil([&] {
    const TRACKMOUSEEVENT t = Tracking();
    return t.hwndTrack == button && (t.dwFlags & TME_LEAVE) != 0 && t.dwHoverTime == kLeaveCheckMs;
  })) << "hover time "
      << Tracking().dwHoverTime;
  // The second hover, asked for here, is not passed on, and the button stays lit.
  ASSERT_TRUE(PumpUntil([&] { return (Tracking().dwFlags & TME_HOVER) == 0; }));
  EXPECT_TRUE(Hot());
  EXPECT_EQ(Tracking().hwndTrack, button);

  // Off the window: the leave is noticed and the button goes out.
  RECT window{};
  GetWindowRect(Main(), &window);
  SetCursorPos(window.right + 40, window.bottom + 40);
  EXPECT_TRUE(PumpUntil([&] { return !Hot(); })) << "the button stayed lit";
  EXPECT_EQ(Tracking().dwFlags & (TME_HOVER | TME_LEAVE), 0u);
}

}  // namespace
}  // namespace yaoheng::platform::win32
