/*
 * Runs the program without a screen, a user or real time. Scripted actions wait in script_, sorted
 * by tick, until the fake clock reaches them; they then move to queue_ and are handed to the event
 * sink that CreateMainWindow stored, so the window has to be created before window events are
 * handled. The clock moves when the queue is waited on, either in WaitForEvent or in TakeAndHandle
 * with nothing queued. Windows, surface, queue and process write to one shared log, and Exit
 * throws to unwind back to Play.
 */
#include "support/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "app/program.h"
#include "platform/codec.h"
#include "platform/key_press.h"
#include "ui/main_window.h"

namespace yaoheng::testing {
namespace {

std::string Stamp(std::uint32_t tick) { return " @" + std::to_string(tick); }

// Inherits the call operator of each lambda, so std::visit picks the handler by the type of the
// action.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

std::string ToGbk(std::u16string_view text) { return platform::Utf16ToGbk(text); }

// Pads to eight upper-case digits, so 0xFF00 becomes 0000FF00.
std::string Hex(std::uint32_t colour) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(colour));
  return buffer;
}

void RecordingSurface::FillRect(const platform::Rect& area, platform::Colour colour) {
  log_.Add("fill " + std::to_string(area.left) + "," + std::to_string(area.top) + "," +
           std::to_string(area.right) + "," + std::to_string(area.bottom) + " " + Hex(colour) +
           Stamp(ticks_.now));
}

// Width counts bytes, not characters: a two-byte Chinese character is 12 pixels wide, a Latin
// letter 6.
platform::Size RecordingSurface::MeasureText(std::string_view gbk) {
  const auto own = heights.find(gbk);
  return {static_cast<int>(gbk.size()) * kGlyphWidth,
          own == heights.end() ? kLineHeight : own->second};
}

void RecordingSurface::DrawTextAt(platform::Point at, std::string_view gbk,
                                  platform::Colour colour) {
  log_.Add("text " + std::to_string(at.x) + "," + std::to_string(at.y) + " " + Hex(colour) + " " +
           std::string(gbk) + Stamp(ticks_.now));
  texts.push_back({at, std::string(gbk), colour});
  // Runs after the text is logged, so whatever the hook causes appears later in the log.
  if (while_drawing) while_drawing();
}

void RecordingSurface::SetReadableLines(const std::vector<std::string>& gbk_lines,
                                        std::size_t added) {
  readable = gbk_lines;
  // The new lines are the last ones: with three lines and added = 1, the third is announced. added
  // must not exceed the number of lines.
  announced.insert(announced.end(), gbk_lines.end() - static_cast<std::ptrdiff_t>(added),
                   gbk_lines.end());
  ++readable_changes;
}

bool HeadlessWindows::CreateMainWindow(const platform::WindowDescription& window,
                                       platform::WindowEvents& window_events) {
  log_.Add("create window");
  events = &window_events;
  description = &window;
  // The event sink is already set but Exists is still false, so the hook can raise events into a
  // half-built window.
  if (during_creation) during_creation();
  if (fail_creation) return false;
  exists_ = true;
  panel_.exists = true;
  return true;
}

void HeadlessWindows::ShowMainWindow() {
  log_.Add("show window");
  focused = events->FirstFocus();
}

bool HeadlessWindows::Exists(platform::UnitId) const { return exists_; }

std::u16string HeadlessWindows::ReadEditText(platform::UnitId) const { return edit_text; }

platform::DrawingSurface& HeadlessWindows::Surface(platform::UnitId) { return panel_; }

// Unlike Close, this neither logs nor reports WindowDestroyed.
void HeadlessWindows::DestroyAll() {
  exists_ = false;
  panel_.exists = false;
}

void HeadlessWindows::FocusUnit(platform::UnitId unit, bool) {
  log_.Add("focus " + Hex(unit));
  focused = unit;
}

void HeadlessWindows::Close() {
  if (!exists_) return;
  log_.Add("window destroyed");
  // The flags drop before the event goes out, so its handler finds the window gone and a nested
  // Close returns at once.
  exists_ = false;
  panel_.exists = false;
  events->WindowDestroyed(description->id);
}

// Goes behind entries of the same tick, which keeps the order of the calls. The signed difference
// survives counter wrap-around: tick 5 sorts after 0xFFFFFFFB, because the difference is -10.
void ScriptedQueue::At(std::uint32_t tick, UserAction action) {
  auto it = script_.begin();
  while (it != script_.end() && static_cast<std::int32_t>(it->tick - tick) <= 0) ++it;
  script_.insert(it, {tick, std::move(action)});
}

void ScriptedQueue::Arrive() {
  while (!script_.empty() && static_cast<std::int32_t>(ticks_.now - script_.front().tick) >= 0) {
    queue_.emplace_back(std::move(script_.front().action));
    script_.pop_front();
  }
}

platform::EventQueue::Next ScriptedQueue::PeekNext() {
  Arrive();
  if (queue_.empty()) return Next::kNone;
  return std::holds_alternative<int>(queue_.front()) ? Next::kQuit : Next::kOther;
}

std::optional<int> ScriptedQueue::TakeAndHandle() {
  Arrive();
  if (queue_.empty()) {
    // Waiting for the next event: the fake time runs to it.
    if (script_.empty()) throw std::logic_error("the event loop waits for an event never scripted");
    // An empty queue after Arrive means the front action lies in the future, so jumping to its
    // tick makes the second Arrive deliver it.
    ticks_.now = script_.front().tick;
    Arrive();
  }
  // Taken off the queue before it is handled, because an action may run code that reads this queue
  // again.
  Queued next = std::move(queue_.front());
  queue_.pop_front();
  if (const int* code = std::get_if<int>(&next)) return *code;
  ++handled_;
  idle_waited_ = 0;
  Handle(std::get<UserAction>(next));
  return std::nullopt;
}

void ScriptedQueue::Handle(const UserAction& action) {
  std::visit(
      Overloaded{
          [&](const Click&) {
            windows_.events->RaiseEvent(ui::kButtonId, platform::EventKind::kClick);
          },
          [&](const CloseWindow&) { windows_.Close(); },
          [&](const Repaint& repaint) {
            windows_.events->PanelRepaint(ui::kPanelId, repaint.area);
          },
          [&](const TypeName& type) { windows_.edit_text = type.text; },
          [&](const Call& call) { call.run(); },
          [&](const KeyPress& press) {
            const platform::KeyVerdict verdict =
                windows_.events->PreTranslateKey(windows_.focused, press.key, press.modifiers);
            // A false result leaves the key to the focused control: space on the button clicks,
            // anything else is just logged.
            if (platform::ApplyKeyVerdict(verdict, windows_, press.modifiers)) {
              if (verdict.action == platform::KeyVerdict::Action::kConsume) {
                log_.Add("key consumed");
              }
            } else if (press.key == platform::Key::kSpace && windows_.focused == ui::kButtonId) {
              // A push button clicks on the space bar.
              windows_.events->RaiseEvent(ui::kButtonId, platform::EventKind::kClick);
            } else {
              log_.Add("key to control");
            }
          },
      },
      action);
}

// The quit request lines up behind events already queued, so those are handled first.
void ScriptedQueue::PostQuit(int code) {
  log_.Add("post quit " + std::to_string(code));
  queue_.emplace_back(code);
}

void ScriptedQueue::WaitForEvent(std::uint32_t timeout_ms) {
  log_.Add("wait " + std::to_string(timeout_ms) + Stamp(ticks_.now));
  Arrive();
  // A quit request does not cut a wait short; a user action does.
  const bool event_waiting = std::any_of(queue_.begin(), queue_.end(), [](const Queued& q) {
    return !std::holds_alternative<int>(q);
  });
  if (event_waiting) return;
  // Fake time passes only here: a caller that waits for no time would wait the same
  // way for ever instead of hanging the test.
  if (timeout_ms == 0) throw std::logic_error("a wait of no time with no event waiting");
  if (script_.empty()) {
    // Capping each step keeps the sum from overflowing. One wait of any length passes after the
    // script has run out, but the total may not exceed the limit until another action is handled.
    idle_waited_ += std::min(timeout_ms, kLongestIdleWaitMs);
    if (idle_waited_ > kLongestIdleWaitMs) {
      throw std::logic_error("the script ran out of events and a pause still waits");
    }
  }
  // From tick 1000 with a timeout of 50, an action at 1020 stops the clock at 1020, while one at
  // 1080 lets it run to 1050.
  const std::uint32_t deadline = ticks_.now + timeout_ms;
  if (!script_.empty() && static_cast<std::int32_t>(script_.front().tick - deadline) < 0) {
    ticks_.now = script_.front().tick;
  } else {
    ticks_.now = deadline;
  }
}

bool ScriptedQueue::QuitPending() const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [](const Queued& q) { return std::holds_alternative<int>(q); });
}

bool HeadlessProcess::SetWorkingDirectory(const std::u16string& folder) {
  working_directory = folder;
  log_.Add("cwd " + platform::Utf16ToGbk(folder));
  return true;
}

void HeadlessProcess::ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) {
  log_.Add("box " + std::string(title_gbk) + " | " + std::string(text_gbk));
  if (while_box_shown) while_box_shown();
}

void HeadlessProcess::Exit(int status) {
  log_.Add("exit " + std::to_string(status));
  throw ProgramExit{status};
}

std::vector<std::string> HeadlessPlatform::Only(
    std::initializer_list<std::string_view> prefixes) const {
  std::vector<std::string> kept;
  for (const std::string& entry : log.entries) {
    // The break keeps an entry once even if several prefixes match it.
    for (std::string_view prefix : prefixes) {
      if (entry.rfind(prefix, 0) == 0) {
        kept.push_back(entry);
        break;
      }
    }
  }
  return kept;
}

// The exit status arrives as the exception thrown by Exit; a plain return from RunProgram counts
// as an error.
int HeadlessPlatform::Play() {
  try {
    app::RunProgram(ports);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  throw std::logic_error("the program returned without ending the process");
}

}  // namespace yaoheng::testing
