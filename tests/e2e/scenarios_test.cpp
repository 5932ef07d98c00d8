// Both programs as a user meets them: each scenario starts the program on a private X
// server, sends real key presses and clicks, and checks what the screen shows. What any
// session can play runs on every one (the Windows program under Wine, the Linux one on
// X11 and on Wayland); what needs the X server's windows or its clipboard (the window's
// place, pasting) runs on the X server.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "calc/calculation_run.h"
#include "harness/expected_run.h"
#include "harness/panel_reading.h"
#include "harness/program_session.h"
#include "harness/session.h"
#include "scenario_checks.h"
#include "test_sessions.h"
#include "ui/main_window.h"

namespace yaoheng::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::uint32_t kGreen = calc::kGreen;

// The scenarios every kind of session plays.
class EndToEnd : public SessionChecks, public ::testing::WithParamInterface<SessionKind> {
 protected:
  Session& s() override { return *session_; }
  void SetUp() override {
    session_ = LaunchFresh(GetParam());
    ASSERT_NE(session_, nullptr);
  }

  // No window but the program's showed while it ended, where the session sees them.
  void ExpectNoOtherWindow(const Ending& ending) {
    if (ending.other_windows.has_value()) {
      EXPECT_EQ(*ending.other_windows, 0) << "a window other than the program's appeared";
    }
  }

  std::unique_ptr<Session> session_;
};

// The scenarios of the program on the X server, which finds its window among the X
// windows and pastes through the X clipboard.
class OnTheXServer : public SessionChecks, public ::testing::WithParamInterface<FrontEnd> {
 protected:
  ProgramSession& s() override { return *session_; }
  void SetUp() override {
    session_ = LaunchFresh(TestSessionConfig(GetParam()));
    ASSERT_NE(session_, nullptr);
  }

  std::unique_ptr<ProgramSession> session_;
};

TEST_P(OnTheXServer, WindowStandsCentredWithTheCaretInTheNameBox) {
  const WindowLayout& layout = s().layout();
  const platform::WindowDescription& stored = ui::MainWindowDescription();
  // Centred on the whole screen with truncating division.
  EXPECT_EQ(layout.outer.x, (kScreenWidth - layout.outer.width) / 2) << RectText(layout.outer);
  EXPECT_EQ(layout.outer.y, (kScreenHeight - layout.outer.height) / 2) << RectText(layout.outer);
  if (layout.has_frame) {
    EXPECT_EQ(layout.outer.width, stored.outer_width) << RectText(layout.outer);
    EXPECT_EQ(layout.outer.height, stored.outer_height) << RectText(layout.outer);
  } else {
    // Without a window manager nothing draws a frame: the window is its client area, what
    // the stored frame leaves of the outer size.
    EXPECT_EQ(layout.outer, LaidOutClientArea().Offset(layout.client)) << RectText(layout.outer);
  }
  for (const platform::ControlDescription& control : stored.controls) {
    const Rect rect = s().InClient({control.left, control.top, control.width, control.height});
    EXPECT_TRUE(rect.x >= layout.outer.x && rect.y >= layout.outer.y &&
                rect.Right() <= layout.outer.Right() && rect.Bottom() <= layout.outer.Bottom())
        << RectText(rect) << " outside the window " << RectText(layout.outer);
  }
  // The caret blinks: wait for a tall thin dark line at the start of the empty box.
  NameBoxInk ink;
  EXPECT_TRUE(WaitUntil(seconds(10),
                        [&] {
                          ink = s().ReadNameBox();
                          return ink.tallest_run >= 10 && ink.dark_columns <= 2 &&
                                 ink.first_column <= 4;
                        }))
      << "no caret at the start of the name box: " << ink.dark_columns << " dark columns from "
      << ink.first_column << ", tallest " << ink.tallest_run;
  EXPECT_TRUE(PanelBlack());
}

TEST_P(EndToEnd, RunShowsGreenAtOnceThenItsLinesInTheirColours) {
  struct Case {
    const char* name;
    std::uint32_t comment_colour;  // known answers
  };
  const Case cases[] = {{"", 0x00BF87BD}, {"abc", 0x00BF883A}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("name \"") + c.name + "\"");
    const ExpectedRun expected = ExpectRun(c.name);
    ASSERT_EQ(expected.comment_colour, c.comment_colour);
    ASSERT_EQ(expected.lines.size(), 4u);
    if (*c.name != '\0') {
      s().ClickAt(StoredNameBox().Centre());
      ASSERT_TRUE(TypeIntoBox(c.name));
    }
    s().ClickButton();
    ASSERT_TRUE(PanelShows({kGreen}, seconds(5)));
    const auto green_seen = Clock::now();
    ASSERT_TRUE(PanelShows(expected.lines, seconds(10)));
    // The two pauses come between them; the lines may only show later, never sooner.
    EXPECT_GE(Clock::now() - green_seen, milliseconds(950));
  }
}

TEST_P(EndToEnd, TabMovesTheFocusEnterClicksNothingSpaceClicksTheButton) {
  ASSERT_TRUE(TypeIntoBox("a"));
  // Enter and F1 in the name box: no run, no help, and the box keeps the focus.
  s().PressKey(XK_Return);
  s().PressKey(XK_F1);
  ASSERT_TRUE(TypeIntoBox("b"));
  EXPECT_TRUE(PanelBlack()) << "Enter in the name box started a run";
  // Tab to the button; Enter there clicks nothing either; Shift+Tab comes back.
  s().PressKey(XK_Tab);
  s().PressKey(XK_Return);
  s().PressKey(XK_Tab, {.shift = true});
  // The box keeps its caret at the end and selects nothing: the letter goes after "ab".
  ASSERT_TRUE(TypeIntoBox("c"));
  EXPECT_TRUE(PanelBlack()) << "Enter on the button started a run";
  // Tab twice goes round the two controls and back to the box, never to the panel.
  s().PressKey(XK_Tab);
  s().PressKey(XK_Tab);
  ASSERT_TRUE(TypeIntoBox("d"));
  // Shift+Tab from the first control wraps to the button; space clicks it.
  s().PressKey(XK_Tab, {.shift = true});
  s().PressKey(XK_space);
  EXPECT_TRUE(PanelShows(ExpectRun("abcd").lines));
  if (const std::optional<int> others = s().OtherVisibleWindows()) {
    EXPECT_EQ(*others, 0);
  }
  // Escape from the button ends the program normally.
  s().PressKey(XK_Escape);
  EXPECT_EQ(WaitForEnd().status, 0);
}

TEST_P(EndToEnd, EscapeEndsTheProgramWithStatusZero) {
  s().PressKey(XK_Escape);
  const Ending ending = WaitForEnd();
  EXPECT_EQ(ending.status, 0);
  ExpectNoOtherWindow(ending);
}

TEST_P(EndToEnd, CloseBoxEndsTheProgramWithStatusZero) {
  s().ClickCloseBox();
  const Ending ending = WaitForEnd();
  EXPECT_EQ(ending.status, 0);
  ExpectNoOtherWindow(ending);
}

TEST_P(EndToEnd, CloseBoxDuringAPauseEndsWith255AndNoMessageBox) {
  ASSERT_TRUE(TypeIntoBox("abc"));
  s().ClickButton();
  ASSERT_TRUE(PanelShows({kGreen}, seconds(5)));
  s().ClickCloseBox();
  const Ending ending = WaitForEnd();
  EXPECT_EQ(ending.status, 255);
  ExpectNoOtherWindow(ending);
}

TEST_P(EndToEnd, EscapeDuringAPauseEndsWith255AndNoMessageBox) {
  ASSERT_TRUE(TypeIntoBox("abc"));
  s().PressKey(XK_Tab);
  s().PressKey(XK_space);
  ASSERT_TRUE(PanelShows({kGreen}, seconds(5)));
  s().PressKey(XK_Escape);
  const Ending ending = WaitForEnd();
  EXPECT_EQ(ending.status, 255);
  ExpectNoOtherWindow(ending);
}

TEST_P(EndToEnd, SecondClickDuringTheFirstPauseNestsARun) {
  ASSERT_TRUE(TypeIntoBox("abc"));
  s().ClickButton();
  ASSERT_TRUE(PanelShows({kGreen}, seconds(5)));
  s().ClickButton();
  // The nested run's four lines, then the first run's score, red and comment lines.
  EXPECT_TRUE(PanelShows(ExpectRun("abc", /*nested=*/true).lines));
}

// --- Hostile input ---

// The stem with a three-digit suffix, chosen so that the run shows a comment colour that
// the same name cut short, or converted another way, would not show: the check then
// proves that the whole name arrived as it should.
template <typename Others>
std::string DiscriminatingName(const std::string& stem, Others others) {
  for (int i = 0; i < 1000; ++i) {
    char suffix[4];
    std::snprintf(suffix, sizeof suffix, "%03d", i);
    const std::string name = stem + suffix;
    const ExpectedRun run = ExpectRun(NameBytes(name));
    const Rgb rgb = FromColourRef(run.comment_colour);
    // A bright colour on one line, so its band reads without doubt.
    if (run.lines.size() != 4 || std::max({rgb.r, rgb.g, rgb.b}) < 128) continue;
    bool distinct = true;
    for (const std::string& other : others(name, suffix)) {
      distinct = distinct && ExpectRun(other).comment_colour != run.comment_colour;
    }
    if (distinct) return name;
  }
  return {};
}

TEST_P(OnTheXServer, PastedNameOfOneHundredThousandCharactersScoresWhole) {
  std::string stem;
  for (int i = 0; i < 100000 - 3; ++i) stem.push_back(static_cast<char>('a' + i % 26));
  const std::string name = DiscriminatingName(stem, [](const std::string& n, const char*) {
    // Where a box that limits its length would have cut it, and the name with the
    // letter typed afterwards.
    return std::vector<std::string>{n.substr(0, 30000), n.substr(0, 32767), n.substr(0, 65535),
                                    n + "z"};
  });
  ASSERT_EQ(name.size(), 100000u);
  std::string error;
  ASSERT_TRUE(s().Paste(name, &error)) << error;
  ASSERT_TRUE(WaitUntil(seconds(30), [&] { return s().ReadNameBox().dark_columns > 100; }))
      << "the pasted name does not show in the box (display: "
      << s().WriteDisplayState("display-state.txt") << ")";
  s().ClickButton();
  ASSERT_TRUE(PanelShows(ExpectRun(name).lines, seconds(60)));
  // The window still takes input: one more letter at the end, and a run for it.
  s().PressKey(XK_Tab, {.shift = true});
  s().TypeText("z");
  s().PressKey(XK_Tab);
  s().PressKey(XK_space);
  EXPECT_TRUE(PanelShows(ExpectRun(name + "z").lines, seconds(60)));
  s().PressKey(XK_Escape);
  EXPECT_EQ(WaitForEnd().status, 0);
}

TEST_P(OnTheXServer, NameOutsideCodePage936ScoresOnItsQuestionMarks) {
  // "x²" gives "x?" (score 63), never a best-fit "x2" (score 6). Then an emoji, a CJK
  // extension B character and "²" between characters the code page has.
  const std::string hostile =
      DiscriminatingName("测\U0001F600\U00020000²试", [](const std::string& n, const char* suffix) {
        // One "?" per character instead of per UTF-16 unit, the two dropped, a best fit
        // for "²", or the UTF-8 bytes themselves.
        const std::string tail = "试" + std::string(suffix);
        return std::vector<std::string>{NameBytes("测???" + tail), NameBytes("测" + tail),
                                        NameBytes("测????2" + tail), n};
      });
  ASSERT_FALSE(hostile.empty());
  ASSERT_NE(ExpectRun(NameBytes("x²")).comment_colour, ExpectRun("x2").comment_colour);
  for (const std::string& name : {std::string("x²"), hostile}) {
    SCOPED_TRACE(name);
    // Select what the box holds, so that the paste replaces it.
    s().ClickAt(StoredNameBox().Centre());
    s().PressKey(XK_Home);
    s().PressKey(XK_End, {.shift = true});
    const int before = s().ReadNameBox().dark_columns;
    std::string error;
    ASSERT_TRUE(s().Paste(name, &error)) << error;
    ASSERT_TRUE(WaitUntil(seconds(30), [&] {
      return s().ReadNameBox().dark_columns >= before + 3;
    })) << "the pasted name does not show in the box";
    s().ClickButton();
    EXPECT_TRUE(PanelShows(ExpectRun(NameBytes(name)).lines));
  }
}

// --- Pasted line breaks ---

// A JSON string from the start of `in` (its quotes included) as UTF-8; the rest of `in`
// after it stays. Escapes: \n \r \t \" \\ and \uXXXX of the Basic Multilingual Plane.
std::optional<std::string> TakeJsonString(std::string_view& in) {
  const std::size_t open = in.find('"');
  if (open == std::string_view::npos) return std::nullopt;
  std::string out;
  for (std::size_t i = open + 1; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '"') {
      in.remove_prefix(i + 1);
      return out;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= in.size()) return std::nullopt;
    switch (in[i]) {
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case 'u': {
        if (i + 4 >= in.size()) return std::nullopt;
        const unsigned unit = std::stoul(std::string(in.substr(i + 1, 4)), nullptr, 16);
        i += 4;
        if (unit < 0x80) {
          out.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
          out.push_back(static_cast<char>(0xC0 | unit >> 6));
          out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
          out.push_back(static_cast<char>(0xE0 | unit >> 12));
          out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
          out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

struct PastedText {
  std::string pasted;  // UTF-8
  std::string kept;    // what the Windows program's box keeps of it
};

// The table the page's test reads too.
std::vector<PastedText> PastedLineBreaks() {
  std::ifstream file(YAOHENG_E2E_PASTED_LINE_BREAKS);
  std::vector<PastedText> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string_view rest = line;
    std::optional<std::string> pasted = TakeJsonString(rest);
    std::optional<std::string> kept = TakeJsonString(rest);
    if (!pasted.has_value() || !kept.has_value()) {
      ADD_FAILURE() << "unreadable row: " << line;
      continue;
    }
    rows.push_back({*pasted, *kept});
  }
  return rows;
}

// A text as a C literal, for messages.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

TEST_P(OnTheXServer, PastedTextWithLineBreaksScoresWhatTheWindowsBoxKeeps) {
  const std::vector<PastedText> rows = PastedLineBreaks();
  ASSERT_FALSE(rows.empty());
  for (const PastedText& row : rows) {
    SCOPED_TRACE("pasted \"" + Escaped(row.pasted) + "\", kept \"" + Escaped(row.kept) + "\"");
    const ExpectedRun run = ExpectRun(NameBytes(row.kept));
    // The run tells the kept text from the pasted one and its line breaks as spaces.
    std::string spaced = row.pasted;
    for (char& c : spaced) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    for (const std::string& other : {row.pasted, spaced}) {
      if (other != row.kept) {
        ASSERT_NE(ExpectRun(NameBytes(other)).comment_colour, run.comment_colour)
            << "the row does not tell \"" << Escaped(other) << "\" apart";
      }
    }
    // Over what the box holds, selected.
    s().ClickAt(StoredNameBox().Centre());
    s().PressKey(XK_Home);
    s().PressKey(XK_End, {.shift = true});
    const NameBoxInk before = s().ReadNameBox();
    std::string error;
    ASSERT_TRUE(s().Paste(row.pasted, &error)) << error;
    ASSERT_TRUE(WaitUntil(seconds(20), [&] {
      const NameBoxInk now = s().ReadNameBox();
      return now.dark_columns != before.dark_columns || now.first_column != before.first_column;
    })) << "the paste did not reach the box";
    s().ClickButton();
    ASSERT_TRUE(PanelShows({kGreen}, seconds(5))) << "the run did not start";
    EXPECT_TRUE(PanelShows(run.lines)) << "score " << run.score;
  }
  s().PressKey(XK_Escape);
  EXPECT_EQ(WaitForEnd().status, 0);
}

TEST_P(EndToEnd, ClickStormLeavesTheProgramRunningAndEveryRunPlaysOut) {
  ASSERT_TRUE(TypeIntoBox("abc"));
  const ExpectedRun run = ExpectRun("abc");
  for (int i = 0; i < 200; ++i) {
    s().ClickButton();
    std::this_thread::sleep_for(milliseconds(50));
  }
  ASSERT_TRUE(s().ProgramRunning());
  // The runs that the storm nested unwind one after another. Once they all have, a click
  // plays one run alone: its four lines stand and nothing more is written below them.
  const bool settled = WaitUntil(seconds(120), [&] {
    s().ClickButton();
    if (!PanelShows(run.lines, seconds(10))) return false;
    return !WaitUntil(milliseconds(1500),
                      [&] { return !ReadLines(s().CapturePanel(), run.lines).matches; });
  });
  EXPECT_TRUE(settled) << "the nested runs did not all play out\n"
                       << DescribeSeenLines(SeeLines(s().CapturePanel()));
  ASSERT_TRUE(s().ProgramRunning());
  s().PressKey(XK_Escape);
  const Ending ending = WaitForEnd();
  EXPECT_EQ(ending.status, 0);
  ExpectNoOtherWindow(ending);
}

TEST_P(EndToEnd, ClosingDuringANestedRunEndsWith255AndNoMessageBox) {
  ASSERT_TRUE(TypeIntoBox("abc"));
  s().ClickButton();
  ASSERT_TRUE(PanelShows({kGreen}, seconds(5)));
  // Events are handled in order: the click starts the nested run, whose pause then
  // handles the Escape.
  s().ClickButton();
  s().PressKey(XK_Escape);
  const Ending ending = WaitForEnd();
  EXPECT_EQ(ending.status, 255);
  ExpectNoOtherWindow(ending);
  // The rest of the nested pause and the end of the process: well within a second
  // plus what a loaded machine adds.
  EXPECT_LT(ending.took, seconds(5));
  std::printf(
      "closed during a nested run: the program ended %lld ms later\n",
      static_cast<long long>(std::chrono::duration_cast<milliseconds>(ending.took).count()));
}

INSTANTIATE_TEST_SUITE_P(Programs, EndToEnd, ::testing::ValuesIn(kEverySession),
                         [](const ::testing::TestParamInfo<SessionKind>& info) {
                           return std::string(SessionKindName(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(Programs, OnTheXServer, ::testing::ValuesIn(kOnTheXServer),
                         [](const ::testing::TestParamInfo<FrontEnd>& info) {
                           return std::string(FrontEndName(info.param));
                         });

}  // namespace
}  // namespace yaoheng::e2e

int main(int argc, char** argv) { return yaoheng::e2e::RunScenarios(argc, argv); }
