#include "calc/calculation_run.h"

#include "calc/comments.h"
#include "calc/name_score.h"
#include "texts/gbk_texts.h"

namespace yaoheng::calc {

void CalculationRun::OnCalculateClick() {
  // Beyond the nesting bound a click is ignored, so a click storm cannot exhaust the stack.
  if (depth_ >= kMaxNestedRuns) return;
  ++depth_;
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{depth_};

  host_.Panel().Clear();
  const Text name = host_.ReadName();
  RunCalculation(name);
}

void CalculationRun::RunCalculation(const Text& name) {
  ui::DrawPanel& panel = host_.Panel();
  panel.SetTextColor(kGreen);
  ui::WriteLine(panel, Text(texts::kFirstStatusText));
  Pause(kPauseMs);
  panel.SetTextColor(kWhite);
  const std::int32_t score = ComputeNameScore(name);
  Pause(kPauseMs);
  ui::WriteLine(panel, JoinTexts({texts::kScorePrefix, IntToText(score)}));
  panel.SetTextColor(kRed);
  ui::WriteLine(panel, Text(texts::kThirdStatusText));
  ShowComment(score, panel, [this](std::string_view message, std::int32_t code) {
    host_.ReportFatalError(message, code);
  });
}

void CalculationRun::Pause(std::int32_t ms) {
  if (ms <= 0) return;
  const std::uint32_t start = host_.Ticks();
  const auto length = static_cast<std::uint32_t>(ms);
  while (true) {
    host_.ProcessPendingEvents();
    host_.ProcessPendingEvents();
    // Unsigned subtraction: a pause across the counter's wrap still lasts its length.
    const std::uint32_t elapsed = host_.Ticks() - start;
    if (elapsed > length) return;
    host_.ProcessPendingEvents();
    host_.ProcessPendingEvents();
    // Sleep until the next event or the first tick past the deadline instead of
    // spinning; the checks above keep their order and meaning.
    const std::uint32_t now_elapsed = host_.Ticks() - start;
    if (now_elapsed <= length) host_.WaitForEvent(length - now_elapsed + 1);
  }
}

}  // namespace yaoheng::calc
