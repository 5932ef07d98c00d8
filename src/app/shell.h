// The application shell: start-up, the event loop, the quit rule, the events-blocked
// guard of the dispatcher, the normal end and the fatal-error path.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calculation_run.h"
#include "platform/ports.h"
#include "ui/draw_panel.h"

namespace yaoheng::app {

// The program's start and end hooks; it has no global data, so both do nothing.
void ProgramInitHook();
void ProgramEndHook();

using EndRoutine = void (*)();

class Shell final : public platform::WindowEvents, private calc::RunHost {
 public:
  struct Hooks {
    EndRoutine init = &ProgramInitHook;
    EndRoutine end = &ProgramEndHook;
  };

  explicit Shell(platform::Platform& platform) : Shell(platform, Hooks{}) {}
  Shell(platform::Platform& platform, Hooks hooks);
  ~Shell() override;

  // The program's start routine: initialises the shell, builds and shows MainWindow and
  // runs the event loop until the quit request. Returns 0.
  std::int32_t StartProgram();
  // Handles events until the quit request arrives; its code becomes the exit status.
  void RunEventLoop();
  // Handles the waiting events, as the event loop does, until the queue is empty or the
  // next event is the quit request, which stays in the queue.
  void ProcessPendingEvents() override;
  // Ends the program after StartProgram has returned: end routines, release, Exit.
  void EndNormally();
  // Shows the notice (unless the quit request is pending) and ends with status -1.
  [[noreturn]] void ReportFatalError(std::string_view message_gbk, std::int32_t code) override;

  // platform::WindowEvents
  void RaiseEvent(platform::UnitId unit, platform::EventKind event) override;
  platform::KeyVerdict PreTranslateKey(platform::UnitId focused, platform::Key key,
                                       platform::Modifiers modifiers) override;
  platform::UnitId FirstFocus() const override;
  void PanelRepaint(platform::UnitId panel, const platform::Rect& area) override;
  void PanelResized(platform::UnitId panel) override;
  void WindowDestroyed(platform::UnitId window) override;

  std::int32_t exit_status() const { return exit_status_; }
  std::int32_t events_blocked() const { return events_blocked_; }
  bool quit_pending() const { return quit_pending_; }
  bool description_loaded() const { return description_ != nullptr; }
  // 画板1, once the window description is loaded.
  ui::DrawPanel* panel() { return panel_.get(); }

  // The composed text of the fatal-error notice.
  static std::string ComposeNotice(std::string_view message_gbk, std::int32_t code);

 private:
  // calc::RunHost
  ui::DrawPanel& Panel() override;
  calc::Text ReadName() override;
  void WaitForEvent(std::uint32_t timeout_ms) override;
  std::uint32_t Ticks() override;

  void InitialiseShell();
  void LoadWindowDescription();
  void CreateMainWindow();
  void RegisterEndRoutine(EndRoutine routine);
  bool AnyLoadedWindowExists() const;
  void ReleaseDescription();
  void ReleaseWindows();
  // Every call of the program on the platform but a tick count: the queue may have
  // changed by it.
  void QueueMayHaveChanged() { queue_found_empty_ = false; }

  // 画板1's surface as its panel uses it: each call goes through and counts as an action
  // that may queue an event (it runs the toolkit's drawing and accessibility code).
  class WatchedSurface;

  platform::Platform& platform_;
  Hooks hooks_;
  const platform::WindowDescription* description_ = nullptr;
  // Bound routines by the (unit, event) they handle, resolved from routine names.
  std::map<std::pair<platform::UnitId, platform::EventKind>, std::function<void()>> handlers_;
  std::unique_ptr<WatchedSurface> panel_surface_;  // outlives panel_
  std::unique_ptr<ui::DrawPanel> panel_;
  calc::CalculationRun run_;
  std::vector<EndRoutine> end_routines_;
  std::vector<platform::UnitId> loaded_windows_;
  std::int32_t exit_status_ = 0;
  std::int32_t events_blocked_ = 0;
  bool loop_started_ = false;
  bool quit_pending_ = false;
  // The last look at the queue found it empty and the program has done nothing since,
  // so a look now would tell the same: a pause's back-to-back ProcessPendingEvents calls
  // need not ask again (under Wine each look is a round trip to its server). What
  // arrives from outside meanwhile is taken at the next look, as if it came a moment
  // later, and no wait begins while anything is queued (EventQueue::WaitForEvent).
  bool queue_found_empty_ = false;
};

}  // namespace yaoheng::app
