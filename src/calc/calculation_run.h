// One run: what a click on 按钮1 sets off on 画板1, with two half-second pauses that
// keep handling window events (so a click inside a pause starts a nested run).
#pragma once

#include <cstdint>
#include <string>

#include "calc/text_values.h"
#include "ui/draw_panel.h"

namespace yaoheng::calc {

// What a run needs of the program around it.
class RunHost {
 public:
  virtual ~RunHost() = default;
  virtual ui::DrawPanel& Panel() = 0;
  // The content of 编辑框1 now, as code page 936 bytes.
  virtual Text ReadName() = 0;
  // Handles the waiting window events; leaves a pending quit request in the queue.
  virtual void ProcessPendingEvents() = 0;
  // Blocks until an event waits or the timeout passes; may return early.
  virtual void WaitForEvent(std::uint32_t timeout_ms) = 0;
  virtual std::uint32_t Ticks() = 0;
  virtual void ReportFatalError(std::string_view message_gbk, std::int32_t code) = 0;
};

inline constexpr platform::Colour kGreen = 0x0000FF00;
inline constexpr platform::Colour kWhite = 0x00FFFFFF;
inline constexpr platform::Colour kRed = 0x000000FF;
inline constexpr std::int32_t kPauseMs = 500;
// Runs nest inside pauses; a click that would start one more than this is ignored.
inline constexpr int kMaxNestedRuns = 64;

class CalculationRun {
 public:
  explicit CalculationRun(RunHost& host) : host_(host) {}

  // The handler of 按钮1's click.
  void OnCalculateClick();
  // Plays one run for the name.
  void RunCalculation(const Text& name);
  // Waits until more than ms milliseconds have passed by the tick counter, handling
  // window events all the while; returns at once for ms <= 0.
  void Pause(std::int32_t ms);

  int depth() const { return depth_; }

 private:
  RunHost& host_;
  int depth_ = 0;
};

}  // namespace yaoheng::calc
