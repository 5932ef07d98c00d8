#include "ui/draw_panel.h"

#include <algorithm>
#include <utility>

#include "texts/gbk_texts.h"

namespace yaoheng::ui {
namespace {

constexpr int kLineGap = 2;

}  // namespace

DrawPanel::DrawPanel(platform::DrawingSurface& surface, Settings settings, GoneHandler on_gone)
    : surface_(surface), settings_(std::move(settings)), on_gone_(std::move(on_gone)) {}

void DrawPanel::RequireControl(std::string_view message_gbk) {
  if (!surface_.Exists()) on_gone_(message_gbk);
}

void DrawPanel::Clear() {
  RequireControl(texts::kErrorOperationOfGoneWindow);
  const platform::Size size = surface_.ClientSize();
  surface_.FillRect({0, 0, size.width, size.height}, settings_.back_colour);
  text_pos_ = {0, 0};
}

void DrawPanel::WriteTextLine(std::string_view text) {
  RequireControl(texts::kErrorOperationOfGoneWindow);
  const std::string copy(text);
  int y = text_pos_.y;
  const int x = text_pos_.x;
  const int empty_line_height = surface_.MeasureText("W").height;
  std::size_t start = 0;
  while (true) {
    const std::size_t brk = copy.find_first_of("\r\n", start);
    const std::string_view piece =
        std::string_view(copy).substr(start, brk == std::string::npos ? std::string::npos
                                                                      : brk - start);
    int h = empty_line_height;
    if (!piece.empty()) {
      h = surface_.MeasureText(piece).height;
      surface_.DrawTextAt({x, y}, piece, settings_.text_colour);
    }
    y += h + kLineGap;
    if (brk == std::string::npos) break;
    // CR LF is one break; so is LF LF, since a line feed after the break byte joins it.
    start = brk + 1;
    if (start < copy.size() && copy[start] == '\n') ++start;
  }
  text_pos_ = {x, y};
}

void DrawPanel::SetTextColor(platform::Colour colour) {
  RequireControl(texts::kErrorPropertyOfGoneWindow);
  settings_.text_colour = colour;
}

void DrawPanel::Repaint(const platform::Rect& area) {
  const platform::Size size = surface_.ClientSize();
  const platform::Rect clipped{std::max(area.left, 0), std::max(area.top, 0),
                               std::min(area.right, size.width), std::min(area.bottom, size.height)};
  if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
  surface_.FillRect(clipped, settings_.back_colour);
}

void DrawPanel::SizeChanged() { text_pos_ = {0, 0}; }

void WriteLine(DrawPanel& panel, const std::string& text) { panel.WriteTextLine(text); }

}  // namespace yaoheng::ui
