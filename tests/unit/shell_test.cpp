// The shell's start-up, event loop, quit rule, guard and both ways of ending, played on
// the headless platform.
#include "app/shell.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#ifdef _WIN32
#include <float.h>
#endif

#include "app/allocation_failure.h"
#include "platform/floating_point.h"
#include "support/headless_platform.h"
#include "ui/main_window.h"

namespace yaoheng::app {
namespace {

using testing::Click;
using testing::CloseWindow;
using testing::KeyPress;
using testing::ToGbk;
using Lines = std::vector<std::string>;

// The floating-point exceptions that trap instead of being masked.
int UnmaskedExceptions() {
#ifdef _WIN32
  return static_cast<int>(~_controlfp(0, 0) & _MCW_EM);
#elif defined(__EMSCRIPTEN__)
  return 0;  // WebAssembly has no floating-point traps to unmask.
#else
  return fegetexcept();
#endif
}

void UnmaskDivisionByZeroAndInvalid() {
#ifdef _WIN32
  _controlfp(_MCW_EM & ~(_EM_ZERODIVIDE | _EM_INVALID), _MCW_EM);
#elif defined(__EMSCRIPTEN__)
#else
  feenableexcept(FE_DIVBYZERO | FE_INVALID);
#endif
}

// What the hooks saw of the shell and the floating-point environment.
const Shell* playing = nullptr;
int init_calls = 0;
int end_calls = 0;
double third_at_init = 0;
int unmasked_at_init = -1;
bool description_at_end = false;
void CountInit() {
  ++init_calls;
  volatile double one = 1, three = 3;
  third_at_init = one / three;
  unmasked_at_init = UnmaskedExceptions();
}
void CountEnd() {
  ++end_calls;
  description_at_end = playing->description_loaded();
}

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() { init_calls = end_calls = 0; }

  // Plays the program with counting hooks; returns the exit status.
  int Play() {
    Shell shell(platform.ports, {&CountInit, &CountEnd});
    shell_ = &shell;
    playing = &shell;
    try {
      shell.StartProgram();
      shell.EndNormally();
    } catch (const testing::ProgramExit& exit) {
      shell_ = nullptr;
      playing = nullptr;
      return exit.status;
    }
    ADD_FAILURE() << "the program did not end the process";
    return 0;
  }
  int Runs() const { return static_cast<int>(platform.Only({"fill 0,0,408,88"}).size()); }

  testing::HeadlessPlatform platform;
  Shell* shell_ = nullptr;
};

TEST_F(ShellTest, StartsInTheProgramFolderWithTheFocusInTheNameBox) {
  platform.process.program_file = u"/opt/yaoheng/bin/yaoheng";
  platform.queue.At(2000, CloseWindow{});
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(platform.process.working_directory, u"/opt/yaoheng/bin");
  EXPECT_EQ(platform.log.entries[0], "cwd /opt/yaoheng/bin");
  EXPECT_EQ(platform.Only({"create", "show"}), (Lines{"create window", "show window"}));
  EXPECT_EQ(platform.windows.focused, ui::kEditBoxId);
}

TEST(ShellStart, TheProgramFolderOfEitherPlatformsPaths) {
  struct Case {
    std::u16string program, folder;  // folder empty: the directory is left as it is
  } cases[] = {
      {u"C:\\Games\\曜衡\\yaoheng.exe", u"C:\\Games\\曜衡"},
      {u"C:\\yaoheng.exe", u"C:\\"},  // "C:" alone would mean the drive's current folder
      {u"/yaoheng", u"/"},
      {u"D:/tools/yaoheng.exe", u"D:/tools"},
      {u"yaoheng", u""},
  };
  for (const Case& c : cases) {
    testing::HeadlessPlatform platform;
    platform.process.program_file = c.program;
    platform.queue.At(100, CloseWindow{});
    platform.Play();
    EXPECT_EQ(platform.process.working_directory, c.folder);
  }
}

TEST_F(ShellTest, StartsWithTheDefaultFloatingPointEnvironment) {
  // Whatever the process was started with: round to nearest, every exception masked.
  std::fesetround(FE_UPWARD);
  UnmaskDivisionByZeroAndInvalid();
  platform.queue.At(2000, CloseWindow{});
  const int status = Play();
  platform::ResetFloatingPoint();  // for the tests that follow, whatever this one found
  EXPECT_EQ(status, 0);
  constexpr double kThird = 1.0 / 3.0;  // folded by the compiler: rounded to nearest
  EXPECT_EQ(third_at_init, kThird);
  EXPECT_EQ(unmasked_at_init, 0);
}

TEST_F(ShellTest, ClosingWhenIdleEndsNormallyAndCallsTheEndHookOnce) {
  description_at_end = true;
  platform.queue.At(2000, CloseWindow{});
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(init_calls, 1);
  EXPECT_EQ(end_calls, 1);
  EXPECT_FALSE(description_at_end) << "the end routines ran before the description was released";
  EXPECT_EQ(platform.Only({"window", "post", "exit", "box"}),
            (Lines{"window destroyed", "post quit 0", "exit 0"}));
}

TEST_F(ShellTest, EscapeFromEitherControlClosesAndEndsWithZero) {
  for (const platform::UnitId focus : {ui::kEditBoxId, ui::kButtonId}) {
    testing::HeadlessPlatform local;
    local.queue.At(1500, KeyPress{platform::Key::kTab, {}});
    local.queue.At(1600, KeyPress{platform::Key::kTab, {}});
    if (focus == ui::kButtonId) local.queue.At(1700, KeyPress{platform::Key::kTab, {}});
    local.queue.At(2000, KeyPress{platform::Key::kEscape, {}});
    EXPECT_EQ(local.Play(), 0);
    EXPECT_EQ(local.windows.focused, focus);
    EXPECT_EQ(local.Only({"post", "exit"}), (Lines{"post quit 0", "exit 0"}));
  }
}

TEST_F(ShellTest, KeysReachTheFocusOrderAndOnlySpaceOnTheButtonStartsARun) {
  const platform::Modifiers shift{true, false, false};
  platform.queue.At(1100, KeyPress{platform::Key::kEnter, {}});   // in the name box
  platform.queue.At(1200, KeyPress{platform::Key::kSpace, {}});   // a space in the name
  platform.queue.At(1300, KeyPress{platform::Key::kTab, shift});  // back to the button
  platform.queue.At(1400, KeyPress{platform::Key::kEnter, {}});   // no click
  platform.queue.At(1500, KeyPress{platform::Key::kF1, {}});
  platform.queue.At(1600, KeyPress{platform::Key::kSpace, {}});  // the click
  platform.queue.At(5000, CloseWindow{});
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(
      platform.Only({"focus", "key"}),
      (Lines{"key consumed", "key to control", "focus 16010005", "key consumed", "key consumed"}));
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(platform.Only({"fill"}).front(), "fill 0,0,408,88 00000000 @1600");
}

TEST_F(ShellTest, NoHandlerRunsWhileTheWindowIsBeingBuilt) {
  int blocked = -1;
  platform.windows.during_creation = [&] {
    blocked = shell_->events_blocked();
    shell_->RaiseEvent(ui::kButtonId, platform::EventKind::kClick);
  };
  platform.queue.At(2000, CloseWindow{});
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(blocked, 1);
  EXPECT_EQ(Runs(), 0);
}

TEST_F(ShellTest, AWindowThatCannotBeCreatedIsAFatalErrorWithANotice) {
  platform.windows.fail_creation = true;
  EXPECT_EQ(Play(), -1);
  EXPECT_EQ(platform.Only({"box", "exit"}),
            (Lines{"box " + ToGbk(u"错误 | 运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"),
                   "exit -1"}));
  EXPECT_EQ(init_calls, 1);
  EXPECT_EQ(end_calls, 0);
}

TEST(ShellFatalError, NoHandlerRunsWhileTheNoticeIsShown) {
  // One fatal error shows one notice, whether the panel is gone or stands; a click
  // while the notice is up starts no run (which would draw) and no second notice.
  struct Case {
    const char* when;
    bool window_fails;
    std::u16string notice;
  } cases[] = {
      {"the window cannot be built", true,
       u"错误 | 运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
      {"an allocation fails with the window up", false,
       u"错误 | 运行时出错!\r\n\r\n错误信息：分配 64 字节内存失败!\r\n"},
  };
  for (const Case& c : cases) {
    testing::HeadlessPlatform local;
    local.windows.fail_creation = c.window_fails;
    local.queue.At(1500, testing::Call{[] { ReportAllocationFailure(64); }});
    local.process.while_box_shown = [&] {
      local.windows.events->RaiseEvent(ui::kButtonId, platform::EventKind::kClick);
    };
    EXPECT_EQ(local.Play(), -1) << c.when;
    EXPECT_EQ(local.Only({"box", "fill", "exit"}), (Lines{"box " + ToGbk(c.notice), "exit -1"}))
        << c.when;
  }
}

TEST_F(ShellTest, AFatalErrorDuringARunSkipsTheEndHook) {
  platform.queue.At(1100, Click{});
  platform.queue.At(1300, CloseWindow{});
  EXPECT_EQ(Play(), -1);
  EXPECT_EQ(end_calls, 0);
  EXPECT_EQ(platform.Only({"box"}), Lines{});
}

TEST_F(ShellTest, ProcessingPendingEventsLeavesTheQuitRequestQueued) {
  Shell shell(platform.ports);
  platform.windows.events = &shell;
  platform.queue.At(1000, testing::TypeName{u"x"});
  platform.queue.At(1000, Click{});
  // A handler that ends the program, with one more click behind the quit request.
  platform.queue.At(1000, testing::Call{[&] {
                      platform.queue.PostQuit(7);
                      platform.queue.At(1000, Click{});
                    }});
  shell.ProcessPendingEvents();  // handles the three; the quit request stops it
  EXPECT_EQ(platform.queue.handled(), 3);
  EXPECT_TRUE(platform.queue.QuitPending());
  EXPECT_EQ(platform.queue.TakeAndHandle(), std::optional<int>(7));
}

// A pause's second look right after one that found nothing may be left out, but not
// once the program has done anything since: drawing may queue an event of its own.
TEST_F(ShellTest, AnEventQueuedWhileDrawingIsTakenAtTheNextLook) {
  int handled_after_drawing = -1;
  platform.queue.At(1100, testing::Call{[&] {
                      shell_->ProcessPendingEvents();  // nothing queued
                      const int handled = platform.queue.handled();
                      platform.windows.panel().while_drawing = [&] {
                        platform.queue.At(platform.ticks.now, testing::TypeName{u"x"});
                      };
                      shell_->panel()->WriteTextLine("a");
                      platform.windows.panel().while_drawing = nullptr;
                      shell_->ProcessPendingEvents();
                      handled_after_drawing = platform.queue.handled() - handled;
                    }});
  platform.queue.At(1200, CloseWindow{});
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(handled_after_drawing, 1);
}

TEST(Notice, ComposedFromCodeAndMessage) {
  struct Case {
    std::u16string message;
    std::int32_t code;
    std::u16string notice;
  } cases[] = {
      {u"载入启动窗口失败", 0, u"运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
      {u"数组成员引用下标必须大于等于1", 4,
       u"运行时出错!\r\n\r\n错误代码：4\r\n\r\n错误信息：数组成员引用下标必须大于等于1\r\n"},
      {u"", 1, u"运行时出错!\r\n\r\n错误代码：1\r\n\r\n"},
      {u"", 0, u"运行时出错!\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shell::ComposeNotice(ToGbk(c.message), c.code), ToGbk(c.notice));
  }
}

}  // namespace
}  // namespace yaoheng::app
