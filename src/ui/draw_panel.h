// The drawing panel: writes lines of text onto a native control's surface at once,
// keeping its settings, the position of the next line, and what the lines say (not
// their pixels), which the surface hands on to screen readers.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"

namespace yaoheng::ui {

class DrawPanel {
 public:
  // The panel's font is the surface's: the front end makes it from the description.
  struct Settings {
    platform::Colour back_colour = 0x00000000;
    platform::Colour text_colour = 0x00000000;
    // Painted behind each piece's extent before its glyphs; kDefaultColour: nothing.
    platform::Colour text_back_colour = platform::kDefaultColour;

    static Settings Of(const platform::ControlDescription& panel) {
      return {panel.back_colour, panel.text_colour, panel.text_back_colour};
    }
  };

  // Called when an operation finds the native control gone, with the message of the
  // fatal error to report. It does not return on a real platform.
  using GoneHandler = std::function<void(std::string_view message_gbk)>;

  DrawPanel(platform::DrawingSurface& surface, Settings settings, GoneHandler on_gone);

  // Fills the panel with BackColor and moves the text position to (0, 0).
  void Clear();
  // Draws the text's lines from the text position downward and moves it below them.
  void WriteTextLine(std::string_view text);
  // Stores the colour of every text drawn from now on; redraws nothing.
  void SetTextColor(platform::Colour colour);
  // The platform asks for an area to be drawn again: it becomes BackColor.
  void Repaint(const platform::Rect& area);
  // The panel's size changed.
  void SizeChanged();

  // The lines that show on the panel, in the order drawn: every non-empty piece drawn
  // since the last Clear that reached the client area and that no repaint or size
  // change has erased since.
  std::vector<std::string> ReadableLines() const;

  platform::Colour TextColor() const { return settings_.text_colour; }
  platform::Point TextPos() const { return text_pos_; }
  const Settings& settings() const { return settings_; }

 private:
  // Takes the fatal-error path when the native control no longer exists.
  void RequireControl(std::string_view message_gbk);
  // Forgets the lines for which `erased` holds and tells the surface if any went.
  template <class Erased>
  void ForgetLines(Erased erased);

  struct ShownLine {
    std::string text;
    platform::Rect box;  // where it was drawn, clipped to the client area
  };

  platform::DrawingSurface& surface_;
  Settings settings_;
  GoneHandler on_gone_;
  platform::Point text_pos_;
  std::vector<ShownLine> shown_;
};

// The program's routine through which a run writes one text on a panel.
void WriteLine(DrawPanel& panel, const std::string& text);

}  // namespace yaoheng::ui
