#include "harness/expected_run.h"

#include <cstdlib>
#include <map>
#include <string>

#include "calc/calculation_run.h"
#include "calc/name_score.h"
#include "harness/stored_window.h"
#include "platform/codec.h"
#include "support/headless_platform.h"
#include "ui/draw_panel.h"

namespace yaoheng::e2e {
namespace {

// Lines are one pitch apart in the headless platform's fixed font.
constexpr int kPitch = testing::kLineHeight + 2;

// The run on the headless platform's recording panel, with the fake time running
// through every pause.
class RecordingHost final : public calc::RunHost {
 public:
  RecordingHost(std::string_view name, bool nested)
      : name_(name),
        nested_(nested),
        panel_(surface_, ui::DrawPanel::Settings{}, [](std::string_view) { std::abort(); }) {
    surface_.exists = true;
  }
  ui::DrawPanel& Panel() override { return panel_; }
  calc::Text ReadName() override { return name_; }
  void ProcessPendingEvents() override {
    if (nested_ && run_ != nullptr) {
      nested_ = false;
      run_->OnCalculateClick();
    }
  }
  void WaitForEvent(std::uint32_t timeout_ms) override { ticks_.now += timeout_ms; }
  std::uint32_t Ticks() override { return ticks_.now; }
  void ReportFatalError(std::string_view, std::int32_t) override { std::abort(); }

  const testing::RecordingSurface& surface() const { return surface_; }
  calc::CalculationRun* run_ = nullptr;

 private:
  calc::Text name_;
  bool nested_;
  testing::CallLog log_;
  testing::FakeTicks ticks_;
  testing::RecordingSurface surface_{log_, ticks_};
  ui::DrawPanel panel_;
};

}  // namespace

ExpectedRun ExpectRun(std::string_view name_gbk, bool nested) {
  RecordingHost host(name_gbk, nested);
  calc::CalculationRun run(host);
  host.run_ = &run;
  run.OnCalculateClick();
  // The last text drawn in a slot is what the slot shows.
  std::map<int, const testing::RecordingSurface::DrawnText*> shown;
  for (const testing::RecordingSurface::DrawnText& text : host.surface().texts) {
    shown[text.at.y / kPitch] = &text;
  }
  ExpectedRun expected;
  expected.score = calc::ComputeNameScore(name_gbk);
  expected.comment_colour = host.Panel().TextColor();
  const int slots = host.Panel().TextPos().y / kPitch;
  for (int slot = 0; slot < slots; ++slot) {
    const auto it = shown.find(slot);
    expected.lines.push_back(it == shown.end() ? kNoLine : it->second->colour);
    expected.texts.push_back(it == shown.end() ? std::string()
                                               : Utf8(platform::GbkToUtf16(it->second->gbk)));
  }
  for (const std::string& line : host.surface().readable)
    expected.readable.push_back(Utf8(platform::GbkToUtf16(line)));
  return expected;
}

std::string NameBytes(std::string_view utf8) {
  // The C library's converter to UTF-16, then the program's own edge conversion.
  return platform::Utf16ToGbk(Utf16(utf8));
}

}  // namespace yaoheng::e2e
