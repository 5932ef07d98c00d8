// The panel's line breaking on arbitrary bytes: no drawn piece holds a break byte, the
// pieces are the text without its breaks, each sits one line below the one before
// (empty pieces included), and the text position ends one line below the last piece.
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/draw_panel.h"

namespace {

constexpr int kHeight = 12;

class Surface final : public yaoheng::platform::DrawingSurface {
 public:
  bool Exists() const override { return true; }
  yaoheng::platform::Size ClientSize() const override { return {408, 88}; }
  void FillRect(const yaoheng::platform::Rect&, yaoheng::platform::Colour) override {}
  yaoheng::platform::Size MeasureText(std::string_view text) override {
    return {static_cast<int>(text.size()) * 6, kHeight};
  }
  void DrawTextAt(yaoheng::platform::Point at, std::string_view text,
                  yaoheng::platform::Colour) override {
    drawn.push_back({at.y, std::string(text)});
  }
  void SetReadableLines(const std::vector<std::string>&, std::size_t) override {}
  std::vector<std::pair<int, std::string>> drawn;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Surface surface;
  yaoheng::ui::DrawPanel panel(surface, {}, [](std::string_view) { std::abort(); });
  panel.WriteTextLine(text);

  // Model: walk the bytes; a CR or LF ends a piece, and an LF right after it joins it.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      pieces.emplace_back();
    } else {
      pieces.back().push_back(text[i]);
    }
  }
  std::vector<std::pair<int, std::string>> expected;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (!pieces[k].empty()) expected.push_back({static_cast<int>(k) * (kHeight + 2), pieces[k]});
  }
  if (surface.drawn != expected) std::abort();
  if (panel.TextPos().x != 0 || panel.TextPos().y != static_cast<int>(pieces.size()) * (kHeight + 2)) {
    std::abort();
  }
  return 0;
}
