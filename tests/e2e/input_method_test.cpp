// A name typed as most Chinese users type one: through a pinyin input method. Each
// case starts a private X server, the input method (fcitx5 or ibus) with a bus and home
// of its own, and the program: the Linux one through Qt's plugin for the input method,
// the Windows one under Wine through XIM, which reaches Wine's windows only outside its
// virtual desktop and only on a system whose locale is a real zh_CN.UTF-8.
#include "harness/input_method.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "harness/expected_run.h"
#include "harness/panel_reading.h"
#include "harness/program_session.h"
#include "scenario_checks.h"
#include "test_sessions.h"

namespace yaoheng::e2e {
namespace {

using std::chrono::seconds;

struct Route {
  FrontEnd front_end;
  InputMethodKind input_method;
  // The key that picks 李雷 among the candidates for "lilei", with a fresh home: fcitx5
  // lists it first, ibus-libpinyin third (after 李蕾 and 李类).
  unsigned long pick;
  // Whether the program draws the text being composed in the box itself; through XIM,
  // fcitx5 draws it in a window of its own.
  bool composed_in_the_box;
};

std::string RouteName(const Route& route) {
  return std::string(FrontEndName(route.front_end)) + "_" + InputMethodName(route.input_method);
}

void PrintTo(const Route& route, std::ostream* out) { *out << RouteName(route); }

class InputMethods : public SessionChecks, public ::testing::WithParamInterface<Route> {
 protected:
  ProgramSession& s() override { return *session_; }

  void SetUp() override {
    const Route& route = GetParam();
    // The Windows program opens on the X server itself, where XIM reaches it.
    SessionConfig config = TestSessionConfig(route.front_end, 96, WinePrefix::kChineseLocale,
                                             /*wine_virtual_desktop=*/false);
    const std::string im_dir = config.work_dir + "/input-method";
    config.before_program = [this, route, im_dir](const std::string& display,
                                                  std::map<std::string, std::string>* environment,
                                                  std::string* error) {
      input_method_ = InputMethod::Start(route.input_method, display, im_dir, error);
      if (input_method_ == nullptr) return false;
      for (const auto& [name, value] : input_method_->ClientEnvironment()) {
        (*environment)[name] = value;
      }
      return true;
    };
    session_ = LaunchFresh(config);
    ASSERT_NE(session_, nullptr);
  }

  void TearDown() override {
    session_.reset();
    input_method_.reset();
  }

  // The name box has the input method's focus, pinyin on.
  ::testing::AssertionResult InputMethodFocused() {
    std::string detail;
    if (WaitUntil(seconds(30), [&] { return input_method_->ClientFocused(&detail); })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the name box never had the input method's focus (" << detail << ")";
  }

  // The input method shows its candidate window only while it composes.
  bool CandidatesShown() { return s().OtherVisibleWindows() > 0; }

  // Types pinyin into the box and waits until the input method shows its candidates and
  // the program the composed text. The program must have drawn it before the composition
  // ends: the input method's later messages reach the program in order, so the drawing's
  // going away then means the program has taken the end (a click sooner, while the
  // program still holds the composed text, would commit it as it loses the focus).
  ::testing::AssertionResult Compose(const std::string& pinyin) {
    s().TypeText(pinyin);
    const bool in_box = GetParam().composed_in_the_box;
    if (WaitUntil(seconds(20), [&] {
          return CandidatesShown() && (!in_box || s().ReadNameBox().composition_shown);
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "no candidates for \"" << pinyin << "\""
           << (CandidatesShown() ? ", or the box does not show the composed text" : "");
  }

  // Waits until the candidates have gone, the box shows no composed text and `grown`
  // text more than the `before` dark columns it had (the caret adds at most two).
  ::testing::AssertionResult CompositionEnds(int before, bool grown) {
    int now = 0;
    if (WaitUntil(seconds(20), [&] {
          const NameBoxInk ink = s().ReadNameBox();
          now = ink.dark_columns;
          return !CandidatesShown() && !ink.composition_shown &&
                 (grown ? now >= before + 3 : now <= before + 2);
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the composition did not end " << (grown ? "with" : "without")
           << " text: " << (CandidatesShown() ? "candidates still shown, " : "")
           << (s().ReadNameBox().composition_shown ? "the box still shows composed text, " : "")
           << "the box had " << before << " dark columns, now " << now;
  }

  std::unique_ptr<ProgramSession> session_;
  std::unique_ptr<InputMethod> input_method_;
};

TEST_P(InputMethods, PickedNameScoresEscapeCancelsEnterCommitsTheLetters) {
  const ExpectedRun picked = ExpectRun(NameBytes("李雷"));
  ASSERT_EQ(picked.score, 49);
  // The comment's colour tells the picked name from the other candidates, the bare
  // letters and a commit that went missing.
  for (const char* other : {"李蕾", "李类", "lilei", ""}) {
    ASSERT_NE(ExpectRun(NameBytes(other)).comment_colour, picked.comment_colour) << other;
  }
  const ExpectedRun with_letters = ExpectRun(NameBytes("李雷lilei"));
  for (const char* other : {"李雷", "李雷lileililei", "李雷李雷"}) {
    ASSERT_NE(ExpectRun(NameBytes(other)).comment_colour, with_letters.comment_colour) << other;
  }

  // lilei, the candidate 李雷, the button: the run for 李雷.
  ASSERT_TRUE(InputMethodFocused());
  int before = s().ReadNameBox().dark_columns;
  ASSERT_TRUE(Compose("lilei"));
  s().PressKey(GetParam().pick);
  ASSERT_TRUE(CompositionEnds(before, /*grown=*/true));
  s().ClickButton();
  ASSERT_TRUE(PanelShows(picked.lines));

  // Back in the box, Enter while composing commits the letters as they are.
  s().ClickAt(StoredNameBox().Centre());
  ASSERT_TRUE(InputMethodFocused());
  before = s().ReadNameBox().dark_columns;
  ASSERT_TRUE(Compose("lilei"));
  s().PressKey(XK_Return);
  ASSERT_TRUE(CompositionEnds(before, /*grown=*/true));

  // Escape while composing cancels the composition; the window stays.
  before = s().ReadNameBox().dark_columns;
  ASSERT_TRUE(Compose("lilei"));
  s().PressKey(XK_Escape);
  ASSERT_TRUE(CompositionEnds(before, /*grown=*/false));
  ASSERT_TRUE(s().ProgramRunning());
  // Everything typed before has been handled, and the candidates no longer cover the
  // panel: the Enter started no run (one would have cleared the panel).
  EXPECT_TRUE(ReadLines(s().CapturePanel(), picked.lines).matches)
      << "Enter while composing started a run";

  // The name is the pick and the letters of the Enter, nothing of the cancelled text
  // (which Qt's ibus plugin would bring back at this click).
  s().ClickButton();
  ASSERT_TRUE(PanelShows(with_letters.lines));

  // With nothing composed, Escape in the box is the program's again: it closes.
  s().ClickAt(StoredNameBox().Centre());
  ASSERT_TRUE(InputMethodFocused());
  s().PressKey(XK_Escape);
  EXPECT_EQ(s().WaitForExit(seconds(30)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, InputMethods,
    ::testing::Values(Route{FrontEnd::kQt, InputMethodKind::kFcitx5, XK_1, true},
                      Route{FrontEnd::kQt, InputMethodKind::kIbus, XK_3, true},
                      Route{FrontEnd::kWine, InputMethodKind::kFcitx5, XK_1, false},
                      Route{FrontEnd::kWine, InputMethodKind::kIbus, XK_3, true}),
    [](const ::testing::TestParamInfo<Route>& info) { return RouteName(info.param); });

}  // namespace
}  // namespace yaoheng::e2e

int main(int argc, char** argv) { return yaoheng::e2e::RunScenarios(argc, argv); }
