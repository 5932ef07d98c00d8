#include "ui/draw_panel.h"

#include <algorithm>
#include <utility>

#include "texts/gbk_texts.h"

namespace yaoheng::ui {
namespace {

constexpr int kLineGap = 2;

platform::Rect Intersect(const platform::Rect& a, const platform::Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const platform::Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

platform::Rect ClientRect(const platform::DrawingSurface& surface) {
  const platform::Size size = surface.ClientSize();
  return {0, 0, size.width, size.height};
}

}  // namespace

DrawPanel::DrawPanel(platform::DrawingSurface& surface, Settings settings, GoneHandler on_gone)
    : surface_(surface), settings_(std::move(settings)), on_gone_(std::move(on_gone)) {}

void DrawPanel::RequireControl(std::string_view message_gbk) {
  if (!surface_.Exists()) on_gone_(message_gbk);
}

void DrawPanel::Clear() {
  RequireControl(texts::kErrorOperationOfGoneWindow);
  surface_.FillRect(ClientRect(surface_), settings_.back_colour);
  text_pos_ = {0, 0};
  ForgetLines([](const ShownLine&) { return true; });
}

void DrawPanel::WriteTextLine(std::string_view text) {
  RequireControl(texts::kErrorOperationOfGoneWindow);
  const std::string copy(text);
  int y = text_pos_.y;
  const int x = text_pos_.x;
  const int empty_line_height = surface_.MeasureText("W").height;
  const platform::Rect client = ClientRect(surface_);
  std::size_t added = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t brk = copy.find_first_of("\r\n", start);
    const std::string_view piece = std::string_view(copy).substr(
        start, brk == std::string::npos ? std::string::npos : brk - start);
    int h = empty_line_height;
    if (!piece.empty()) {
      const platform::Size extent = surface_.MeasureText(piece);
      h = extent.height;
      // Only what shows is painted behind or can be read: a line wholly outside the
      // panel is not kept.
      const platform::Rect box = Intersect({x, y, x + extent.width, y + h}, client);
      if (settings_.text_back_colour != platform::kDefaultColour && !IsEmpty(box)) {
        surface_.FillRect(box, settings_.text_back_colour);
      }
      surface_.DrawTextAt({x, y}, piece, settings_.text_colour);
      if (!IsEmpty(box)) {
        shown_.push_back({std::string(piece), box});
        ++added;
      }
    }
    y += h + kLineGap;
    if (brk == std::string::npos) break;
    // CR LF is one break; so is LF LF, since a line feed after the break byte joins it.
    start = brk + 1;
    if (start < copy.size() && copy[start] == '\n') ++start;
  }
  text_pos_ = {x, y};
  if (added > 0) surface_.SetReadableLines(ReadableLines(), added);
}

void DrawPanel::SetTextColor(platform::Colour colour) {
  RequireControl(texts::kErrorPropertyOfGoneWindow);
  settings_.text_colour = colour;
}

void DrawPanel::Repaint(const platform::Rect& area) {
  const platform::Rect clipped = Intersect(area, ClientRect(surface_));
  if (IsEmpty(clipped)) return;
  surface_.FillRect(clipped, settings_.back_colour);
  // A line that the fill touched no longer shows whole.
  ForgetLines([&](const ShownLine& line) { return !IsEmpty(Intersect(line.box, clipped)); });
}

void DrawPanel::SizeChanged() {
  text_pos_ = {0, 0};
  // The next line starts at the top again, over whatever shows: the old lines no longer
  // read in order.
  ForgetLines([](const ShownLine&) { return true; });
}

std::vector<std::string> DrawPanel::ReadableLines() const {
  std::vector<std::string> lines;
  lines.reserve(shown_.size());
  for (const ShownLine& line : shown_) lines.push_back(line.text);
  return lines;
}

template <class Erased>
void DrawPanel::ForgetLines(Erased erased) {
  const auto gone = std::remove_if(shown_.begin(), shown_.end(), erased);
  if (gone == shown_.end()) return;
  shown_.erase(gone, shown_.end());
  surface_.SetReadableLines(ReadableLines(), 0);
}

void WriteLine(DrawPanel& panel, const std::string& text) { panel.WriteTextLine(text); }

}  // namespace yaoheng::ui
