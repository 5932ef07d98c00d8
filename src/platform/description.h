// The vocabulary of a window description: plain data that the ui layer fills with the
// program's values and a front end builds native windows from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yaoheng::platform {

// 0x00BBGGRR, red in the low byte.
using Colour = std::uint32_t;
// In a stored colour setting: the platform's button face (background) or none (text
// background).
inline constexpr Colour kDefaultColour = 0xFF000000;

using UnitId = std::uint32_t;

enum class EventKind { kClick };

// The platform's logical font record. A negative height is the character height in
// pixels without internal leading.
struct LogFont {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strike_out = 0;
  std::uint8_t char_set = 0;
  std::uint8_t out_precision = 0;
  std::uint8_t clip_precision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitch_and_family = 0;
  std::u16string face_name;
};

// A font of a control: none means the platform's default user-interface font.
// Whenever a font object is made from a record, the character set becomes the
// platform default, the precisions their defaults, the quality proof quality and the
// pitch the default pitch; the other fields are used as stored.
using FontSetting = std::optional<LogFont>;

// The values are fixed: the page takes them as numbers.
enum class UnitType : std::int32_t {
  kWindow = 0,
  kEditBox = 1,
  kTransLabel = 2,
  kDrawPanel = 3,
  kButton = 4,
};

struct ControlDescription {
  UnitType type = UnitType::kButton;
  std::u16string name;  // e.g. u"按钮1"
  UnitId id = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool visible = true;
  bool enabled = true;
  bool tab_stop = false;
  int tab_index = 0;
  std::u16string caption;  // button caption, label text, edit box content
  Colour text_colour = 0x00000000;
  Colour back_colour = kDefaultColour;       // kDefaultColour: the platform's
  Colour text_back_colour = kDefaultColour;  // kDefaultColour: none
  FontSetting font;
  // Panels only. The panel holds no copy of what it drew and repaints BackColor (off);
  // no panel of this program asks for a copy, and none is built.
  bool auto_redraw = false;
  // For screen readers: the control whose caption labels this one (0: none), and the
  // name a reader gives it when that is not its caption (empty: its caption).
  UnitId labelled_by = 0;
  std::u16string reader_name;
};

struct EventBinding {
  UnitId unit = 0;
  EventKind event = EventKind::kClick;
  std::string routine;  // name of the program's routine; empty: no handler
};

struct WindowDescription {
  UnitId id = 0;
  std::u16string name;   // u"MainWindow"
  std::u16string title;  // u"曜衡匣"
  int outer_width = 0;
  int outer_height = 0;
  // The frame the outer size was measured with: its border on each side and the title
  // bar's height. A front end that draws its own frame, or is told none by the system,
  // fits the client area inside the outer size with it.
  int frame_border = 0;
  int frame_title_bar = 0;
  Colour background = 0;
  bool close_on_escape = true;
  bool enter_moves_focus = false;
  bool f1_opens_help = false;
  bool always_on_top = false;
  // Stored order, which is also the stacking order from top to bottom.
  std::vector<ControlDescription> controls;
  std::vector<EventBinding> bindings;
};

}  // namespace yaoheng::platform
