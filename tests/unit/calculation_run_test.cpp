// Runs played on the headless platform: the panel calls, with the tick at which each
// happened, compared with the expected sequence.
#include "calc/calculation_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/headless_platform.h"

namespace yaoheng::calc {
namespace {

using testing::Click;
using testing::CloseWindow;
using testing::Repaint;
using testing::ToGbk;
using testing::TypeName;
using Lines = std::vector<std::string>;

const std::string kClear = "fill 0,0,408,88 00000000";

std::string Line(int y, const char* colour, std::u16string_view text) {
  return "text 0," + std::to_string(y) + " " + colour + " " + ToGbk(text);
}
std::string At(std::string entry, std::uint32_t tick) {
  return entry + " @" + std::to_string(tick);
}

const std::u16string kFirst = u"正在计算你的人品....";
const std::u16string kThird = u"正在准备对你进行评论";
const std::u16string kComment19 = u"评论:无可救药，你可以想想怎么安排后事了";

class RunTest : public ::testing::Test {
 protected:
  // Start-up happens at tick 1000; the window is closed at 9000 to end the program.
  int Play(std::uint32_t close_at = 9000) {
    platform.queue.At(close_at, CloseWindow{});
    return platform.Play();
  }
  Lines Drawn() const { return platform.Only({"fill", "text"}); }

  testing::HeadlessPlatform platform;
};

TEST_F(RunTest, OneRunForAbc) {
  platform.queue.At(1050, TypeName{u"abc"});
  platform.queue.At(1100, Click{});
  EXPECT_EQ(Play(), 0);
  // The first line at once; each pause ends at the first check past 500 ms (501 ms
  // with a 1 ms counter); the last three lines together.
  EXPECT_EQ(Drawn(), (Lines{At(kClear, 1100), At(Line(0, "0000FF00", kFirst), 1100),
                            At(Line(14, "00FFFFFF", u"计算完成,你的人品是:7"), 2102),
                            At(Line(28, "000000FF", kThird), 2102),
                            At(Line(42, "00BF883A", kComment19), 2102)}));
  // Both pauses waited instead of spinning.
  EXPECT_EQ(platform.Only({"wait"}), (Lines{"wait 501 @1100", "wait 501 @1601"}));
}

TEST_F(RunTest, TheEmptyNameScores11AndGetsComment18) {
  platform.queue.At(1100, Click{});
  EXPECT_EQ(Play(), 0);
  const Lines drawn = Drawn();
  ASSERT_EQ(drawn.size(), 5u);  // comment 18 is one line
  EXPECT_EQ(drawn[2], At(Line(14, "00FFFFFF", u"计算完成,你的人品是:11"), 2102));
  EXPECT_EQ(drawn[4],
            At(Line(42, "00BF87BD", u"评论:QJ犯，你十年以后可能，会出来享受几天。但本性难改啊!"), 2102));
}

TEST_F(RunTest, DgScores1AndGetsComment20AcrossTwoLines) {
  platform.queue.At(1050, TypeName{u"dg"});
  platform.queue.At(1100, Click{});
  EXPECT_EQ(Play(), 0);
  const Lines drawn = Drawn();
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn[2], At(Line(14, "00FFFFFF", u"计算完成,你的人品是:1"), 2102));
  EXPECT_EQ(drawn[4], At(Line(42, "00BF88B7", u"评论:你的人品简直差到了，空前绝后"), 2102));
  EXPECT_EQ(drawn[5],
            At(Line(56, "00BF88B7", u"。狗见狗咬，人见人杀，蚂蚁见了都会搬动千军万马来！"), 2102));
}

TEST_F(RunTest, AClickDuringTheFirstPauseNestsARun) {
  platform.queue.At(1050, TypeName{u"abc"});
  platform.queue.At(1100, Click{});
  platform.queue.At(1300, Click{});
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(Drawn(), (Lines{
                         At(kClear, 1100), At(Line(0, "0000FF00", kFirst), 1100),
                         // The nested run clears the panel and plays out whole.
                         At(kClear, 1300), At(Line(0, "0000FF00", kFirst), 1300),
                         At(Line(14, "00FFFFFF", u"计算完成,你的人品是:7"), 2302),
                         At(Line(28, "000000FF", kThird), 2302),
                         At(Line(42, "00BF883A", kComment19), 2302),
                         // Then the first run goes on below, its second pause in full.
                         At(Line(56, "00FFFFFF", u"计算完成,你的人品是:7"), 2803),
                         At(Line(70, "000000FF", kThird), 2803),
                         At(Line(84, "00BF883A", kComment19), 2803),
                     }));
}

TEST_F(RunTest, AClickDuringTheSecondPauseLeavesItsCommentColourForTheScoreLine) {
  platform.queue.At(1100, Click{});
  platform.queue.At(1700, TypeName{u"abc"});
  platform.queue.At(1701, Click{});
  EXPECT_EQ(Play(), 0);
  const Lines drawn = Drawn();
  ASSERT_EQ(drawn.size(), 10u);
  EXPECT_EQ(drawn[6], At(Line(42, "00BF883A", kComment19), 2703));
  // The first run set white before its second pause; the nested run's comment colour
  // is what its score line gets. It keeps its own name (empty: 11).
  EXPECT_EQ(drawn[7], At(Line(56, "00BF883A", u"计算完成,你的人品是:11"), 2703));
  EXPECT_EQ(drawn[8], At(Line(70, "000000FF", kThird), 2703));
}

TEST_F(RunTest, AReaderHearsEachLineAndReadsOnlyTheLastRun) {
  platform.queue.At(1050, TypeName{u"dg"});
  platform.queue.At(1100, Click{});
  platform.queue.At(3000, TypeName{u"abc"});
  platform.queue.At(3000, Click{});
  EXPECT_EQ(Play(), 0);
  const Lines first{ToGbk(kFirst), ToGbk(u"计算完成,你的人品是:1"), ToGbk(kThird),
                    ToGbk(u"评论:你的人品简直差到了，空前绝后"),
                    ToGbk(u"。狗见狗咬，人见人杀，蚂蚁见了都会搬动千军万马来！")};
  const Lines second{ToGbk(kFirst), ToGbk(u"计算完成,你的人品是:7"), ToGbk(kThird),
                     ToGbk(kComment19)};
  EXPECT_EQ(platform.windows.panel().readable, second);
  Lines both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(platform.windows.panel().announced, both);
}

TEST_F(RunTest, TheNameIsTakenAtTheClick) {
  platform.queue.At(1050, TypeName{u"abc"});
  platform.queue.At(1100, Click{});
  platform.queue.At(1300, TypeName{u"dg"});
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(Drawn()[2], At(Line(14, "00FFFFFF", u"计算完成,你的人品是:7"), 2102));
}

TEST_F(RunTest, AnEventAtExactlyThePauseLengthDoesNotEndIt) {
  platform.queue.At(1100, Click{});
  // 500 ms into each pause: the pause handles it and waits one more tick.
  platform.queue.At(1600, TypeName{u"x"});
  platform.queue.At(2101, TypeName{u"y"});
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(platform.Only({"wait"}),
            (Lines{"wait 501 @1100", "wait 1 @1600", "wait 501 @1601", "wait 1 @2101"}));
  EXPECT_EQ(Drawn()[2], At(Line(14, "00FFFFFF", u"计算完成,你的人品是:11"), 2102));
}

TEST_F(RunTest, ARepaintDuringAPauseErasesAndLaterLinesGoOnBelow) {
  platform.queue.At(1050, TypeName{u"abc"});
  platform.queue.At(1100, Click{});
  platform.queue.At(1300, Repaint{{0, 0, 408, 88}});
  EXPECT_EQ(Play(), 0);
  const Lines drawn = Drawn();
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn[2], At(kClear, 1300));
  EXPECT_EQ(drawn[3], At(Line(14, "00FFFFFF", u"计算完成,你的人品是:7"), 2102));
}

TEST_F(RunTest, ClosingInTheFirstPauseEndsAtTheNextPanelAccess) {
  platform.queue.At(1100, Click{});
  platform.queue.At(1300, CloseWindow{});
  EXPECT_EQ(platform.Play(), -1);
  // Nothing more is drawn, no notice is shown (the quit request is pending), and the
  // pause still lasted its full length.
  EXPECT_EQ(Drawn(), (Lines{At(kClear, 1100), At(Line(0, "0000FF00", kFirst), 1100)}));
  EXPECT_EQ(platform.Only({"box", "exit", "post quit"}), (Lines{"post quit 0", "exit -1"}));
  EXPECT_EQ(platform.ticks.now, 1601u);
}

TEST_F(RunTest, ClosingInTheSecondPauseEndsBeforeTheScoreLine) {
  platform.queue.At(1100, Click{});
  platform.queue.At(1800, CloseWindow{});
  EXPECT_EQ(platform.Play(), -1);
  EXPECT_EQ(Drawn().size(), 2u);
  EXPECT_EQ(platform.Only({"box", "exit"}), (Lines{"exit -1"}));
  EXPECT_EQ(platform.ticks.now, 2102u);
}

TEST_F(RunTest, APauseAcrossTheCounterWrapLastsItsFullLength) {
  platform.ticks.now = 0xFFFFFF00u;
  platform.queue.At(0xFFFFFF80u, Click{});
  EXPECT_EQ(Play(0x2000), 0);
  const Lines drawn = Drawn();
  ASSERT_EQ(drawn.size(), 5u);
  // 0xFFFFFF80 + 1002 wraps to 0x36A.
  EXPECT_EQ(drawn[2], At(Line(14, "00FFFFFF", u"计算完成,你的人品是:11"), 0x36Au));
}

TEST_F(RunTest, AClickBeyondSixtyFourNestedRunsIsIgnored) {
  for (std::uint32_t i = 0; i < 70; ++i) platform.queue.At(1100 + i, Click{});
  EXPECT_EQ(Play(200000), 0);
  const Lines drawn = Drawn();
  const auto clears = std::count_if(drawn.begin(), drawn.end(), [](const std::string& entry) {
    return entry.rfind(kClear, 0) == 0;
  });
  EXPECT_EQ(clears, 64);
  // Every run that started played out: 64 comment lines.
  const auto comments = std::count_if(drawn.begin(), drawn.end(), [](const std::string& entry) {
    return entry.find(ToGbk(u"评论:")) != std::string::npos;
  });
  EXPECT_EQ(comments, 64);
}

// Pause on its own, over a host that records what the pause asks of it.
class RecordingHost final : public RunHost {
 public:
  ui::DrawPanel& Panel() override { std::abort(); }
  Text ReadName() override { return {}; }
  void ProcessPendingEvents() override { log.push_back("events @" + std::to_string(now)); }
  void WaitForEvent(std::uint32_t timeout) override {
    // A wait of no time, or a wait a minute past any pause these tests make, would go
    // on for ever: fail instead of growing the log.
    if (timeout == 0 || now > 60000) throw std::logic_error("the pause never ends");
    log.push_back("wait " + std::to_string(timeout));
    now += timeout;
  }
  std::uint32_t Ticks() override { return now; }
  void ReportFatalError(std::string_view, std::int32_t) override { std::abort(); }

  std::uint32_t now = 0;
  Lines log;
};

TEST(Pause, ZeroOrLessReturnsAtOnceWithoutHandlingEvents) {
  RecordingHost host;
  CalculationRun run(host);
  run.Pause(0);
  run.Pause(-5);
  EXPECT_TRUE(host.log.empty());
}

TEST(Pause, HandlesEventsTwiceAroundEachCheckAndWaitsForTheRest) {
  RecordingHost host;
  CalculationRun run(host);
  run.Pause(10);
  EXPECT_EQ(host.log, (Lines{"events @0", "events @0", "events @0", "events @0", "wait 11",
                             "events @11", "events @11"}));
}

// A pause that could never end fails the test instead of hanging it.
TEST(HeadlessQueue, AWaitThatCanNeverEndAPauseThrows) {
  testing::HeadlessPlatform platform;
  platform.queue.At(5000, TypeName{u"x"});
  EXPECT_THROW(platform.queue.WaitForEvent(0), std::logic_error);  // no time would pass
  // A wait that lets time pass runs to the scripted action.
  platform.queue.WaitForEvent(9000);
  EXPECT_EQ(platform.ticks.now, 5000u);
  ASSERT_EQ(platform.queue.TakeAndHandle(), std::nullopt);
  const auto wait_for_ever = [&] {
    for (int i = 0; i < 100000; ++i) platform.queue.WaitForEvent(kPauseMs + 1);
  };
  EXPECT_THROW(wait_for_ever(), std::logic_error);
  // It gave up near ten minutes of fake time, not at once.
  EXPECT_GT(platform.ticks.now - 5000u, 9u * 60 * 1000);
}

}  // namespace
}  // namespace yaoheng::calc
