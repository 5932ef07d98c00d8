// Writes page_vocabulary.js, the numbers and words the page shares with the module,
// from the module's own headers and the program's texts: the unit types, the default
// colour, the kinds of page event, the keys the page holds back for the key table and
// the Key it sends for each, the fields of PageControl, and the page's own words. So the
// page holds no copy that could drift from them.
//   page_vocabulary_gen OUT.js
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "page_imports.h"
#include "platform/codec.h"
#include "platform/description.h"
#include "platform/ports.h"
#include "texts/gbk_texts.h"

namespace {

using yaoheng::platform::Key;
using yaoheng::platform::UnitType;
using yaoheng::platform::web::PageEvent;

int Value(UnitType type) { return static_cast<int>(type); }
int Value(Key key) { return static_cast<int>(key); }
int Value(PageEvent event) { return static_cast<int>(event); }

// A text of texts.txt as a JavaScript string literal.
std::string Literal(std::string_view gbk) {
  std::string out = "'";
  for (const char16_t unit : yaoheng::platform::GbkToUtf16(gbk)) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(unit));
    out += escaped;
  }
  return out + "'";
}

#define FIELD(name) \
  "      " #name ": " + std::to_string(offsetof(PageControl, name) / sizeof(std::int32_t)) + ",\n"

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.js\n", argv[0]);
    return 2;
  }
  static_assert(sizeof(PageControl) % sizeof(std::int32_t) == 0);
  namespace texts = yaoheng::texts;
  std::string js =
      "// Written by page_vocabulary_gen from the module's headers and src/ui/texts.txt.\n"
      "var YaohengVocabulary = {\n  $YHV: {\n";
  js += "    kEditBox: " + std::to_string(Value(UnitType::kEditBox)) +
        ", kTransLabel: " + std::to_string(Value(UnitType::kTransLabel)) +
        ", kDrawPanel: " + std::to_string(Value(UnitType::kDrawPanel)) +
        ", kButton: " + std::to_string(Value(UnitType::kButton)) + ",\n";
  js += "    kDefaultColour: " + std::to_string(yaoheng::platform::kDefaultColour) + ",\n";
  js += "    kClickEvent: " + std::to_string(Value(PageEvent::kClick)) +
        ", kKeyEvent: " + std::to_string(Value(PageEvent::kKey)) +
        ", kCloseEvent: " + std::to_string(Value(PageEvent::kClose)) +
        ", kRepaintEvent: " + std::to_string(Value(PageEvent::kRepaint)) + ",\n";
  // The browser's names of the keys held back for the key table (space stays the
  // button's: its click is the button's click).
  js += "    kKeys: {Tab: " + std::to_string(Value(Key::kTab)) +
        ", Escape: " + std::to_string(Value(Key::kEscape)) +
        ", Enter: " + std::to_string(Value(Key::kEnter)) +
        ", F1: " + std::to_string(Value(Key::kF1)) + "},\n";
  js += "    kControlFields: " + std::to_string(sizeof(PageControl) / sizeof(std::int32_t)) + ",\n";
  js += "    kControl: {\n";
  js += std::string(FIELD(kind)) + FIELD(id) + FIELD(left) + FIELD(top) + FIELD(width) +
        FIELD(height) + FIELD(caption) + FIELD(caption_length) + FIELD(text_colour) +
        FIELD(back_colour) + FIELD(font_height) + FIELD(font_weight) + FIELD(italic) +
        FIELD(underline) + FIELD(strike_out) + FIELD(face) + FIELD(face_length) + FIELD(stacking) +
        FIELD(labelled_by);
  js += "    },\n";
  js += "    kTexts: {\n";
  js += "      closeBox: " + Literal(texts::kPageCloseBox) + ",\n";
  js += "      noticeButton: " + Literal(texts::kPageNoticeButton) + ",\n";
  js += "      ended: " + Literal(texts::kPageEnded) + ",\n";
  js += "      exitStatus: " + Literal(texts::kPageExitStatus) + ",\n";
  js += "      restart: " + Literal(texts::kPageRestart) + ",\n";
  js += "    },\n  },\n};\n\nmergeInto(LibraryManager.library, YaohengVocabulary);\n";
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(js.data(), 1, js.size(), out) != js.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
