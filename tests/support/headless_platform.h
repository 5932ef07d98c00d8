// The headless platform: a scripted event queue on a fake tick counter, windows that
// exist only as flags, and a recording surface with fixed font metrics. Every port
// call that matters is appended to one log, so a test compares call sequences.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ports.h"

namespace yaoheng::testing {

// Thrown by HeadlessProcess::Exit so a test sees how the program ended.
struct ProgramExit {
  int status;
};

// The fake font: every byte is 6 pixels wide, and a text is 12 pixels high unless the
// surface's `heights` gives it a height of its own.
inline constexpr int kGlyphWidth = 6;
inline constexpr int kLineHeight = 12;

// One log shared by all headless ports. Entries are code page 936 bytes; ToGbk turns
// a UTF-16 literal of an expectation into the same form.
struct CallLog {
  std::vector<std::string> entries;
  void Add(std::string entry) { entries.push_back(std::move(entry)); }
};
std::string ToGbk(std::u16string_view text);
std::string Hex(std::uint32_t colour);

class FakeTicks final : public platform::TickCounter {
 public:
  std::uint32_t Ticks() const override { return now; }
  std::uint32_t now = 1000;
};

class RecordingSurface final : public platform::DrawingSurface {
 public:
  RecordingSurface(CallLog& log, const FakeTicks& ticks) : log_(log), ticks_(ticks) {}
  bool Exists() const override { return exists; }
  platform::Size ClientSize() const override { return size; }
  // "fill L,T,R,B 00BBGGRR @tick"
  void FillRect(const platform::Rect& area, platform::Colour colour) override;
  platform::Size MeasureText(std::string_view gbk) override;
  // "text X,Y 00BBGGRR <bytes> @tick"
  void DrawTextAt(platform::Point at, std::string_view gbk, platform::Colour colour) override;
  // Kept aside, not logged: what a screen reader would read and hear.
  void SetReadableLines(const std::vector<std::string>& gbk_lines, std::size_t added) override;

  bool exists = false;
  platform::Size size{408, 88};
  // Every text drawn, in order, for a reader that wants the values rather than the log.
  struct DrawnText {
    platform::Point at;
    std::string gbk;
    platform::Colour colour;
  };
  std::vector<DrawnText> texts;
  // Texts that measure higher or lower than kLineHeight.
  std::map<std::string, int, std::less<>> heights;
  // The lines last handed over, and every line announced, in order.
  std::vector<std::string> readable;
  std::vector<std::string> announced;
  int readable_changes = 0;
  // Called as each text is drawn: what a toolkit may do while drawing (queue an event).
  std::function<void()> while_drawing;

 private:
  CallLog& log_;
  const FakeTicks& ticks_;
};

class HeadlessWindows final : public platform::WindowSystem {
 public:
  HeadlessWindows(CallLog& log, const FakeTicks& ticks) : log_(log), panel_(log, ticks) {}
  bool CreateMainWindow(const platform::WindowDescription& description,
                        platform::WindowEvents& events) override;
  void ShowMainWindow() override;
  bool Exists(platform::UnitId unit) const override;
  std::u16string ReadEditText(platform::UnitId edit_box) const override;
  platform::DrawingSurface& Surface(platform::UnitId panel) override;
  void DestroyAll() override;
  void FocusUnit(platform::UnitId unit, bool backwards) override;
  void RequestClose() override { Close(); }

  // What the user does to the window.
  void Close();  // the close box: the window and its controls are destroyed at once
  void SetFocus(platform::UnitId unit) { focused = unit; }

  bool fail_creation = false;
  // Called inside CreateMainWindow, while the window is being built.
  std::function<void()> during_creation;
  std::u16string edit_text;
  platform::UnitId focused = 0;
  platform::WindowEvents* events = nullptr;
  const platform::WindowDescription* description = nullptr;
  int events_blocked_during_creation = -1;

  RecordingSurface& panel() { return panel_; }

 private:
  CallLog& log_;
  RecordingSurface panel_;
  bool exists_ = false;
};

// A scripted user: what happens at which tick.
struct Click {};
struct CloseWindow {};
struct Repaint {
  platform::Rect area;
};
struct KeyPress {
  platform::Key key;
  platform::Modifiers modifiers;
};
struct TypeName {
  std::u16string text;
};
// Something the program itself does at that moment, such as reporting a fatal error.
struct Call {
  std::function<void()> run;
};
using UserAction = std::variant<Click, CloseWindow, Repaint, KeyPress, TypeName, Call>;

class ScriptedQueue final : public platform::EventQueue {
 public:
  ScriptedQueue(CallLog& log, FakeTicks& ticks, HeadlessWindows& windows)
      : log_(log), ticks_(ticks), windows_(windows) {}

  // The action arrives in the queue once the tick counter has reached `tick`.
  void At(std::uint32_t tick, UserAction action);

  Next PeekNext() override;
  std::optional<int> TakeAndHandle() override;
  void PostQuit(int code) override;
  // Lets the fake time run to the next scripted action or the timeout: "wait N @tick".
  // Throws where the wait could never end a pause: a wait of no time with nothing to
  // hand over, or more than kLongestIdleWaitMs waited after the script ran out.
  void WaitForEvent(std::uint32_t timeout_ms) override;
  // Far beyond what the deepest nesting of runs still waits once the last action is done.
  static constexpr std::uint32_t kLongestIdleWaitMs = 10 * 60 * 1000;

  bool QuitPending() const;
  // Number of events handled so far (quit requests not counted).
  int handled() const { return handled_; }

 private:
  struct Scripted {
    std::uint32_t tick;
    UserAction action;
  };
  // An event in the queue: a user action or the quit request with its code.
  using Queued = std::variant<UserAction, int>;

  void Arrive();
  void Handle(const UserAction& action);

  CallLog& log_;
  FakeTicks& ticks_;
  HeadlessWindows& windows_;
  std::deque<Scripted> script_;
  std::deque<Queued> queue_;
  int handled_ = 0;
  // Fake time waited since the last action was handled with none left to come.
  std::uint32_t idle_waited_ = 0;
};

class HeadlessProcess final : public platform::Process {
 public:
  explicit HeadlessProcess(CallLog& log) : log_(log) {}
  std::u16string ProgramFile() const override { return program_file; }
  bool SetWorkingDirectory(const std::u16string& folder) override;
  // "box <title> | <text>"
  void ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) override;
  // "exit N", then throws ProgramExit.
  void Exit(int status) override;

  std::u16string program_file = u"/opt/yaoheng/bin/yaoheng";
  std::u16string working_directory;
  // Called while the error box is shown (a user clicking around the modal box).
  std::function<void()> while_box_shown;

 private:
  CallLog& log_;
};

// All headless ports together, wired as a front end would wire them.
struct HeadlessPlatform {
  CallLog log;
  FakeTicks ticks;
  HeadlessWindows windows{log, ticks};
  ScriptedQueue queue{log, ticks, windows};
  HeadlessProcess process{log};
  platform::Platform ports{windows, queue, ticks, process};

  // Log entries that start with one of the prefixes, in order.
  std::vector<std::string> Only(std::initializer_list<std::string_view> prefixes) const;

  // Runs the whole program on these ports; returns its exit status.
  int Play();
};

}  // namespace yaoheng::testing
