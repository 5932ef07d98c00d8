#include "harness/expected_run.h"

#include <iconv.h>

#include <cstdlib>
#include <map>
#include <string>

#include "calc/calculation_run.h"
#include "calc/name_score.h"
#include "platform/codec.h"
#include "ui/draw_panel.h"

namespace yaoheng::e2e {
namespace {

constexpr int kLineHeight = 12;
constexpr int kPitch = kLineHeight + 2;

// A panel surface with a fixed font that keeps which colour was drawn at which height.
class RecordingSurface final : public platform::DrawingSurface {
 public:
  bool Exists() const override { return true; }
  platform::Size ClientSize() const override { return {408, 88}; }
  void FillRect(const platform::Rect&, platform::Colour) override {}
  platform::Size MeasureText(std::string_view gbk) override {
    return {static_cast<int>(gbk.size()) * 6, kLineHeight};
  }
  void DrawTextAt(platform::Point at, std::string_view gbk, platform::Colour colour) override {
    drawn[at.y / kPitch] = colour;
    texts[at.y / kPitch] = gbk;
  }
  std::map<int, std::uint32_t> drawn;
  std::map<int, std::string> texts;
};

class RecordingHost final : public calc::RunHost {
 public:
  RecordingHost(std::string_view name, bool nested)
      : name_(name),
        nested_(nested),
        panel_(surface_, ui::DrawPanel::Settings{}, [](std::string_view) { std::abort(); }) {}
  ui::DrawPanel& Panel() override { return panel_; }
  calc::Text ReadName() override { return name_; }
  void ProcessPendingEvents() override {
    if (nested_ && run_ != nullptr) {
      nested_ = false;
      run_->OnCalculateClick();
    }
  }
  void WaitForEvent(std::uint32_t timeout_ms) override { ticks_ += timeout_ms; }
  std::uint32_t Ticks() override { return ticks_; }
  void ReportFatalError(std::string_view, std::int32_t) override { std::abort(); }

  calc::CalculationRun* run_ = nullptr;
  RecordingSurface surface_;

 private:
  calc::Text name_;
  bool nested_;
  ui::DrawPanel panel_;
  std::uint32_t ticks_ = 1000;
};

// Code page 936 to UTF-8, for people reading what a run draws.
std::string Utf8(std::string_view gbk) {
  const std::u16string utf16 = platform::GbkToUtf16(gbk);
  iconv_t to_utf8 = iconv_open("UTF-8", "UTF-16LE");
  if (to_utf8 == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string in;
  for (char16_t unit : utf16) {
    in.push_back(static_cast<char>(unit & 0xFF));
    in.push_back(static_cast<char>(unit >> 8));
  }
  std::string out(in.size() * 2 + 4, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  iconv(to_utf8, &in_at, &in_left, &out_at, &out_left);
  iconv_close(to_utf8);
  out.resize(static_cast<std::size_t>(out_at - out.data()));
  return out;
}

}  // namespace

ExpectedRun ExpectRun(std::string_view name_gbk, bool nested) {
  RecordingHost host(name_gbk, nested);
  calc::CalculationRun run(host);
  host.run_ = &run;
  run.OnCalculateClick();
  ExpectedRun expected;
  expected.score = calc::ComputeNameScore(name_gbk);
  expected.comment_colour = host.Panel().TextColor();
  const int slots = host.Panel().TextPos().y / kPitch;
  for (int slot = 0; slot < slots; ++slot) {
    const auto it = host.surface_.drawn.find(slot);
    expected.lines.push_back(it == host.surface_.drawn.end() ? kNoLine : it->second);
    expected.texts.push_back(Utf8(host.surface_.texts[slot]));
  }
  return expected;
}

std::string NameBytes(std::string_view utf8) {
  // The C library's converter to UTF-16, then the program's own edge conversion.
  iconv_t to_utf16 = iconv_open("UTF-16LE", "UTF-8");
  if (to_utf16 == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string in(utf8);
  std::string out(in.size() * 4 + 4, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  if (iconv(to_utf16, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
    std::abort();  // the harness's own names are valid UTF-8
  }
  iconv_close(to_utf16);
  std::u16string utf16;
  for (const char* p = out.data(); p + 1 < out_at; p += 2) {
    utf16.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                          static_cast<unsigned char>(p[1]) << 8));
  }
  return platform::Utf16ToGbk(utf16);
}

}  // namespace yaoheng::e2e
