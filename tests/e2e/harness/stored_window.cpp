/*
 * Reads control rectangles and the title out of the program's own window description and converts
 * text between UTF-8 and UTF-16 with iconv. The rectangles stay in the description's unscaled
 * pixels. An identifier that the description lacks aborts the run.
 */
#include "harness/stored_window.h"

#include <iconv.h>

#include <cstdlib>

#include "ui/main_window.h"

namespace yaoheng::e2e {
namespace {

// What converts of `text`; with `strict`, a text that does not convert whole aborts.
std::string Convert(const char* to, const char* from, std::string_view text, std::size_t grow,
                    bool strict) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string in(text);
  // UTF-16 to UTF-8 grows two bytes to three at most, UTF-8 to UTF-16 one byte to two, so both
  // callers' factors leave room.
  std::string out(in.size() * grow + 4, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  // Without `strict`, a lone surrogate ends the conversion and the text before it is kept.
  if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) && strict) {
    std::abort();
  }
  iconv_close(cd);
  out.resize(static_cast<std::size_t>(out_at - out.data()));
  return out;
}

}  // namespace

Rect StoredRect(platform::UnitId control) {
  const platform::ControlDescription* c = ui::FindControl(ui::MainWindowDescription(), control);
  if (c == nullptr) std::abort();
  return {c->left, c->top, c->width, c->height};
}

Rect StoredNameBox() { return StoredRect(ui::kEditBoxId); }
Rect StoredButton() { return StoredRect(ui::kButtonId); }
Rect StoredPanel() { return StoredRect(ui::kPanelId); }

Rect LaidOutClientArea() {
  const Rect panel = StoredPanel();
  return {0, 0, panel.Right(), panel.Bottom()};
}

std::string StoredTitle() { return Utf8(ui::MainWindowDescription().title); }

std::string Utf8(std::u16string_view utf16) {
  std::string bytes;
  // Low byte first whatever the host's order, matching UTF-16LE: 0x6587 becomes 87 65.
  for (char16_t unit : utf16) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return Convert("UTF-8", "UTF-16LE", bytes, 2, /*strict=*/false);
}

std::u16string Utf16(std::string_view utf8) {
  const std::string bytes = Convert("UTF-16LE", "UTF-8", utf8, 4, /*strict=*/true);
  std::u16string utf16;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The unsigned casts prevent sign extension: where char is signed, 0x87 would otherwise become
    // 0xFF87 and overwrite the high byte.
    utf16.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return utf16;
}

}  // namespace yaoheng::e2e
