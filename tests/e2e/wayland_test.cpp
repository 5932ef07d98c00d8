// The Linux program on Wayland as a user meets it: weston nested in a private Xvfb, real
// X input through weston's window, the screen read back. What only Wayland has: the
// title bar Qt draws with its minimise and maximise buttons, the compositor's own keys
// for the large states, and the choice of window system. The scenarios any session
// plays run on this one too (scenarios_test.cpp, ocr_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// The program's own headers before X's, whose macros clash with their names.
#include "calc/calculation_run.h"
#include "ui/main_window.h"
// X's after.
#include <X11/keysym.h>

#include "harness/expected_run.h"
#include "harness/panel_reading.h"
#include "harness/stored_window.h"
#include "harness/weston_session.h"
#include "scenario_checks.h"
#include "test_sessions.h"

namespace yaoheng::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::size_t kMaximiseButton = 1;
constexpr std::size_t kMinimiseButton = 2;

Rect StoredOuter() {
  const platform::WindowDescription& window = ui::MainWindowDescription();
  return {0, 0, window.outer_width, window.outer_height};
}

class Wayland : public SessionChecks {
 protected:
  WestonSession& s() override { return *session_; }
  void SetUp() override {
    session_ = LaunchFresh(TestWestonConfig());
    ASSERT_NE(session_, nullptr);
  }
  // The window stands where weston first put it, at its fixed size.
  ::testing::AssertionResult StandsAsFirstShown() {
    std::optional<WestonLayout> now;
    if (WaitUntil(seconds(10), [&] {
          now = s().Locate();
          return now.has_value() && now->outer == s().layout().outer;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the window stands at " << (now.has_value() ? RectText(now->outer) : "nowhere")
           << ", first at " << RectText(s().layout().outer);
  }

  std::unique_ptr<WestonSession> session_;
};

TEST_F(Wayland, WindowHasItsFixedSizeAndATitleBarWithThreeButtons) {
  const WestonLayout& layout = s().layout();
  EXPECT_EQ(layout.outer.width, StoredOuter().width) << RectText(layout.outer);
  EXPECT_EQ(layout.outer.height, StoredOuter().height) << RectText(layout.outer);
  EXPECT_EQ(layout.panel.width, StoredPanel().width);
  // Qt draws the title bar: close, maximise, minimise, whatever the window asks for.
  EXPECT_EQ(layout.title_buttons.size(), 3u);
  EXPECT_GT(layout.title_bar_height, 0);
  // A Wayland client: nothing of it on the X server.
  EXPECT_EQ(s().XWindowsTitled(StoredTitle()), 0);
  EXPECT_TRUE(PanelBlack());
}

TEST_F(Wayland, MaximisingInAnyWayLeavesTheWindowNormalAndRunning) {
  struct Case {
    const char* how;
    void (*act)(WestonSession&);
    // The window takes the large size for a moment, and its repaint leaves the panel
    // black (no AutoRedraw).
    bool made_larger;
  };
  const Case cases[] = {
      {"the maximise button", [](WestonSession& s) { s.ClickTitleButton(kMaximiseButton); }, true},
      // Qt 6.4's title bar starts a move on each press and maximises on no double-click;
      // later ones toggle the maximised state on it, which the window then refuses.
      {"a double-click on the title bar", [](WestonSession& s) { s.DoubleClickTitleBar(); }, false},
      // weston's own keys: maximise, full screen.
      {"the compositor's maximise key", [](WestonSession& s) { s.PressCompositorKey(XK_m); }, true},
      {"the compositor's full-screen key", [](WestonSession& s) { s.PressCompositorKey(XK_f); },
       true},
  };
  ASSERT_TRUE(TypeIntoBox("abc"));
  const ExpectedRun run = ExpectRun("abc");
  s().ClickButton();
  ASSERT_TRUE(PanelShows(run.lines));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.act(s());
    if (c.made_larger) {
      ASSERT_TRUE(WaitUntil(seconds(10), [&] { return PanelBlack(); }))
          << "the panel was not repainted: was the window ever made larger?";
    }
    ASSERT_TRUE(StandsAsFirstShown());
    // A run after it: the program still runs, draws where the panel was, and the window
    // keeps its place and size all the while.
    s().ClickButton();
    ASSERT_TRUE(PanelShows({calc::kGreen}, seconds(5)));
    ASSERT_TRUE(PanelShows(run.lines));
    ASSERT_TRUE(s().ProgramRunning());
    const std::optional<WestonLayout> now = s().Locate();
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->outer, s().layout().outer) << RectText(now->outer);
  }
  s().PressKey(XK_Escape);
  EXPECT_EQ(s().WaitForExit(seconds(30)), 0);
}

TEST_F(Wayland, MinimiseAndRestoreKeepTheLinesAndTheFocus) {
  ASSERT_TRUE(TypeIntoBox("abc"));
  s().PressKey(XK_Tab);
  s().PressKey(XK_space);
  const ExpectedRun run = ExpectRun("abc");
  ASSERT_TRUE(PanelShows(run.lines));
  s().ClickTitleButton(kMinimiseButton);
  ASSERT_TRUE(WaitUntil(seconds(10), [&] { return !s().Locate().has_value(); }))
      << "the window did not go away";
  // weston's window switcher brings a minimised window back.
  s().PressSwitcherKey();
  ASSERT_TRUE(StandsAsFirstShown());
  EXPECT_TRUE(ReadLines(s().CapturePanel(), run.lines).matches)
      << DescribeSeenLines(SeeLines(s().CapturePanel()));
  // The button had the focus and has it again: the space bar starts a run.
  s().PressKey(XK_space);
  EXPECT_TRUE(PanelShows({calc::kGreen}, seconds(5)));
  EXPECT_TRUE(PanelShows(run.lines));
}

// Which window system the program takes when nothing names one: Wayland on a Wayland
// session, X11 where Wayland is not there.
TEST_F(Wayland, WithoutBeingToldTheProgramTakesWaylandWhenThereElseX11) {
  // This test's own session: both there, QT_QPA_PLATFORM unset.
  session_.reset();
  WestonConfig both = TestWestonConfig(".both");
  both.program_sees_x = true;
  both.program_environment = {{"QT_QPA_PLATFORM", ""}, {"XDG_SESSION_TYPE", "wayland"}};
  session_ = LaunchFresh(both);
  ASSERT_NE(session_, nullptr);
  EXPECT_EQ(s().XWindowsTitled(StoredTitle()), 0) << "the program took X11";
  // A Wayland session whose compositor is gone: X11.
  WestonConfig gone = both;
  gone.work_dir = TestOutputDir() + ".compositor-gone";
  gone.program_environment["WAYLAND_DISPLAY"] = "yaoheng-no-compositor";
  gone.wait_for_window = false;
  session_ = LaunchFresh(gone);
  ASSERT_NE(session_, nullptr);
  EXPECT_TRUE(WaitUntil(seconds(60), [&] { return s().XWindowsTitled(StoredTitle()) == 1; }))
      << "no X11 window";
}

}  // namespace
}  // namespace yaoheng::e2e

int main(int argc, char** argv) { return yaoheng::e2e::RunScenarios(argc, argv); }
