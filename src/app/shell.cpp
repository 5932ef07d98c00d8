/*
 * Carries the program from start to exit status over the platform interfaces. RunProgram calls
 * StartProgram, which loads the description, creates the window and stays in the event loop until
 * a quit request, and then EndNormally. Window events come back through RaiseEvent and can start a
 * calculation run, whose pauses call ProcessPendingEvents and so may nest further handlers. A
 * counter blocks handlers while the window is built and during either ending. Waits, surface calls
 * and handled events clear the found-empty mark, so the queue is looked at again.
 */
#include "app/shell.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "app/allocation_failure.h"
#include "app/program.h"
#include "calc/text_values.h"
#include "platform/codec.h"
#include "platform/floating_point.h"
#include "texts/gbk_texts.h"
#include "ui/main_window.h"

namespace yaoheng::app {
namespace {

// Raises a counter for the life of a scope.
class CounterRaise {
 public:
  explicit CounterRaise(std::int32_t& counter) : counter_(counter) { ++counter_; }
  ~CounterRaise() { --counter_; }
  // A copy would lower the counter a second time for a single raise.
  CounterRaise(const CounterRaise&) = delete;
  CounterRaise& operator=(const CounterRaise&) = delete;

 private:
  std::int32_t& counter_;
};

}  // namespace

// The mark is cleared before each call is passed on, queries included; a forwarding method added
// without this could leave ProcessPendingEvents skipping an event that the call queued.
class Shell::WatchedSurface final : public platform::DrawingSurface {
 public:
  WatchedSurface(platform::DrawingSurface& surface, Shell& shell)
      : surface_(surface), shell_(shell) {}
  bool Exists() const override {
    shell_.QueueMayHaveChanged();
    return surface_.Exists();
  }
  platform::Size ClientSize() const override {
    shell_.QueueMayHaveChanged();
    return surface_.ClientSize();
  }
  void FillRect(const platform::Rect& area, platform::Colour colour) override {
    shell_.QueueMayHaveChanged();
    surface_.FillRect(area, colour);
  }
  platform::Size MeasureText(std::string_view gbk) override {
    shell_.QueueMayHaveChanged();
    return surface_.MeasureText(gbk);
  }
  void DrawTextAt(platform::Point at, std::string_view gbk, platform::Colour colour) override {
    shell_.QueueMayHaveChanged();
    surface_.DrawTextAt(at, gbk, colour);
  }
  void SetReadableLines(const std::vector<std::string>& gbk_lines, std::size_t added) override {
    shell_.QueueMayHaveChanged();
    surface_.SetReadableLines(gbk_lines, added);
  }

 private:
  platform::DrawingSurface& surface_;
  Shell& shell_;
};

void ProgramInitHook() {}
void ProgramEndHook() {}

Shell::Shell(platform::Platform& platform, Hooks hooks)
    : platform_(platform), hooks_(hooks), run_(*this) {}

// Defined where WatchedSurface is complete, as the unique_ptr to it must be able to delete it.
Shell::~Shell() = default;

std::int32_t Shell::StartProgram() {
  InitialiseShell();
  platform::ResetFloatingPoint();
  hooks_.init();
  RegisterEndRoutine(hooks_.end);
  CreateMainWindow();
  RunEventLoop();
  return 0;
}

namespace {

// The folder part of a path; a root ("/", "C:\\") keeps its separator.
std::u16string FolderOf(const std::u16string& file) {
  // With "C:\a\b.exe" the cut is at 4 and gives "C:\a"; with "C:\b.exe" the character before the
  // cut is a colon, so "C:\" stays whole. Testing cut == 0 first keeps cut - 1 from wrapping.
  const std::size_t cut = file.find_last_of(u"/\\");
  if (cut == std::u16string::npos) return {};
  const bool root = cut == 0 || file[cut - 1] == u':';
  return file.substr(0, root ? cut + 1 : cut);
}

}  // namespace

void Shell::InitialiseShell() {
  // A failed change of directory is not fatal: nothing the program does reads a file.
  const std::u16string folder = FolderOf(platform_.process.ProgramFile());
  if (!folder.empty()) platform_.process.SetWorkingDirectory(folder);
  LoadWindowDescription();
}

void Shell::LoadWindowDescription() {
  description_ = &ui::MainWindowDescription();
  if (description_->controls.empty()) ReportFatalError(texts::kErrorDescriptionUnreadable, 0);

  // Routines the description may name; a name that is not here binds no handler.
  const std::map<std::string, std::function<void()>, std::less<>> routines = {
      {"OnCalculateClick", [this] { run_.OnCalculateClick(); }},
  };
  for (const platform::EventBinding& binding : description_->bindings) {
    const auto routine = routines.find(binding.routine);
    if (routine != routines.end()) handlers_[{binding.unit, binding.event}] = routine->second;
  }

  const platform::ControlDescription* panel = ui::FindControl(*description_, ui::kPanelId);
  if (panel == nullptr) ReportFatalError(texts::kErrorDescriptionUnreadable, 0);
  panel_surface_ = std::make_unique<WatchedSurface>(platform_.windows.Surface(ui::kPanelId), *this);
  panel_ = std::make_unique<ui::DrawPanel>(
      *panel_surface_, ui::DrawPanel::Settings::Of(*panel),
      [this](std::string_view message) { ReportFatalError(message, 0); });
}

void Shell::CreateMainWindow() {
  bool created = false;
  {
    // Events raised while the window is being created are dropped by RaiseEvent. The scope closes
    // before the window is shown, so from then on handlers can run.
    const CounterRaise building(events_blocked_);
    created = platform_.windows.CreateMainWindow(*description_, *this);
  }
  if (!created) ReportFatalError(texts::kErrorWindowNotCreated, 0);
  loaded_windows_.push_back(description_->id);
  platform_.windows.ShowMainWindow();
}

void Shell::RegisterEndRoutine(EndRoutine routine) {
  if (std::find(end_routines_.begin(), end_routines_.end(), routine) == end_routines_.end()) {
    end_routines_.push_back(routine);
  }
}

bool Shell::AnyLoadedWindowExists() const {
  return std::any_of(loaded_windows_.begin(), loaded_windows_.end(),
                     [this](platform::UnitId id) { return platform_.windows.Exists(id); });
}

void Shell::RunEventLoop() {
  loop_started_ = true;
  // Until loop_started_ is set, WindowDestroyed posts no quit request, so a window already gone by
  // now would leave the loop with nothing to end it.
  if (!AnyLoadedWindowExists()) return;
  while (true) {
    QueueMayHaveChanged();
    if (const std::optional<int> quit = platform_.queue.TakeAndHandle()) {
      quit_pending_ = false;
      exit_status_ = *quit;
      return;
    }
  }
}

void Shell::ProcessPendingEvents() {
  if (queue_found_empty_) return;
  platform::EventQueue::Next next;
  while ((next = platform_.queue.PeekNext()) == platform::EventQueue::Next::kOther) {
    // The next event is no quit request, so this handles it and returns nothing.
    QueueMayHaveChanged();
    platform_.queue.TakeAndHandle();
  }
  // A handler run from the loop may call this method again and set the mark itself; the value that
  // stands is from the outer loop's last PeekNext. A quit request leaves the mark false and stays
  // queued, so nested runs return first and RunEventLoop then takes it.
  queue_found_empty_ = next == platform::EventQueue::Next::kNone;
}

// The bindings go with the description they were made from.
void Shell::ReleaseDescription() {
  handlers_.clear();
  description_ = nullptr;
}

// The panel object stays: a fatal error may be reported from inside one of its calls.
void Shell::ReleaseWindows() { platform_.windows.DestroyAll(); }

void Shell::EndNormally() {
  // Not lowered again: destroying the windows below must not start a handler.
  ++events_blocked_;
  ReleaseDescription();
  {
    // The copy lets the list change while the routines run; it is freed before Exit,
    // which does not return.
    const std::vector<EndRoutine> routines = end_routines_;
    for (const EndRoutine routine : routines) routine();
  }
  ReleaseWindows();
  platform_.process.Exit(exit_status_);
}

// A zero code and an empty message each leave out their part, so code 0 with an empty message
// gives the head alone.
std::string Shell::ComposeNotice(std::string_view message_gbk, std::int32_t code) {
  std::string notice(texts::kNoticeHead);
  if (code != 0) {
    notice += calc::JoinTexts({texts::kNoticeCodeLabel, calc::IntToText(code), "\r\n\r\n"});
  }
  if (!message_gbk.empty()) {
    notice += calc::JoinTexts({texts::kNoticeMessageLabel, message_gbk, "\r\n"});
  }
  return notice;
}

void Shell::ReportFatalError(std::string_view message_gbk, std::int32_t code) {
  QueueMayHaveChanged();
  // Blocked before the box is shown, so events raised while it is open start no run.
  ++events_blocked_;
  // With the last window gone the program is ending anyway: no notice is shown.
  if (!quit_pending_) {
    platform_.process.ShowErrorBox(texts::kErrorTitle, ComposeNotice(message_gbk, code));
  }
  end_routines_.clear();
  ReleaseDescription();
  ReleaseWindows();
  exit_status_ = -1;
  platform_.process.Exit(-1);
  std::abort();  // Exit does not return on a real platform.
}

void Shell::RaiseEvent(platform::UnitId unit, platform::EventKind event) {
  // The counter is not raised while a routine runs, so a click handled inside a pause starts a
  // nested run; CalculationRun bounds the depth.
  if (events_blocked_ > 0) return;
  const auto handler = handlers_.find({unit, event});
  if (handler == handlers_.end()) return;
  const std::function<void()> routine = handler->second;  // the map may go while it runs
  routine();
}

platform::KeyVerdict Shell::PreTranslateKey(platform::UnitId focused, platform::Key key,
                                            platform::Modifiers modifiers) {
  return ui::PreTranslateKey(ui::MainWindowDescription(), focused, key, modifiers);
}

platform::UnitId Shell::FirstFocus() const {
  const std::vector<platform::UnitId> order = ui::FocusOrder(ui::MainWindowDescription());
  return order.empty() ? 0 : order.front();
}

void Shell::PanelRepaint(platform::UnitId panel, const platform::Rect& area) {
  if (panel == ui::kPanelId && panel_) panel_->Repaint(area);
}

void Shell::PanelResized(platform::UnitId panel) {
  if (panel == ui::kPanelId && panel_) panel_->SizeChanged();
}

void Shell::WindowDestroyed(platform::UnitId) {
  // loaded_windows_ keeps the ids of destroyed windows, so the platform is asked which still
  // exist. quit_pending_ holds this to one request until the loop takes it, and tells
  // ReportFatalError to show no notice.
  if (loop_started_ && !quit_pending_ && !AnyLoadedWindowExists()) {
    quit_pending_ = true;
    platform_.queue.PostQuit(0);
  }
}

ui::DrawPanel& Shell::Panel() {
  QueueMayHaveChanged();
  return *panel_;
}

calc::Text Shell::ReadName() {
  QueueMayHaveChanged();
  return platform::Utf16ToGbk(platform_.windows.ReadEditText(ui::kEditBoxId));
}

void Shell::WaitForEvent(std::uint32_t timeout_ms) {
  // Without this, the next ProcessPendingEvents could return at once on the old mark and miss the
  // event that ended the wait.
  QueueMayHaveChanged();
  platform_.queue.WaitForEvent(timeout_ms);
}

// Leaves the mark alone: Pause reads the ticks between its pairs of ProcessPendingEvents calls,
// and clearing it here would force another look each time.
std::uint32_t Shell::Ticks() { return platform_.ticks.Ticks(); }

namespace {
Shell* allocation_failure_reporter = nullptr;
}  // namespace

void InstallAllocationFailureReport(Shell* shell) { allocation_failure_reporter = shell; }

void ReportAllocationFailure(std::size_t bytes) {
  // With no shell installed, or when memory runs out again during the report, the failure surfaces
  // as std::bad_alloc.
  if (allocation_failure_reporter == nullptr) throw std::bad_alloc();
  Shell& shell = *allocation_failure_reporter;
  allocation_failure_reporter = nullptr;  // a failure while reporting must not recurse
  const std::string message =
      calc::ReplaceText(texts::kErrorAllocation, "%d", std::to_string(bytes));
  shell.ReportFatalError(message, 0);
}

int RunProgram(platform::Platform& platform) {
  Shell shell(platform);
  InstallAllocationFailureReport(&shell);
  shell.StartProgram();
  shell.EndNormally();
  // The pointer must not outlive the local shell.
  InstallAllocationFailureReport(nullptr);
  return shell.exit_status();
}

}  // namespace yaoheng::app
