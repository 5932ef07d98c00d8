// The web codec's tables against the Linux codec they were written from, over the whole
// range in both directions: every UTF-16 unit (alone, and all of them in one text), and
// every single byte and byte pair. Built for the build machine and run there, where the
// Linux codec (iconv) is.
#include <cstdio>
#include <string>

#include "codec_table.h"
#include "platform/codec.h"

namespace {

int failures = 0;

void Report(const char* what, unsigned value) {
  if (++failures <= 20)
    std::fprintf(stderr, "differs from the Linux codec: %s %04X\n", what, value);
}

}  // namespace

int main() {
  using yaoheng::platform::GbkToUtf16;
  using yaoheng::platform::Utf16ToGbk;
  using yaoheng::platform::web::TableGbkToUtf16;
  using yaoheng::platform::web::TableUtf16ToGbk;

  std::u16string all;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string text(1, static_cast<char16_t>(unit));
    if (TableUtf16ToGbk(text) != Utf16ToGbk(text)) Report("unit", unit);
    all.push_back(static_cast<char16_t>(unit));
  }
  // Surrogates in a row pair up (U+DBFF U+DC00) as in any text.
  if (TableUtf16ToGbk(all) != Utf16ToGbk(all)) Report("all units in one text", 0);

  for (unsigned first = 0; first <= 0xFF; ++first) {
    const std::string one(1, static_cast<char>(first));
    if (TableGbkToUtf16(one) != GbkToUtf16(one)) Report("byte", first);
    for (unsigned second = 0; second <= 0xFF; ++second) {
      const std::string two{static_cast<char>(first), static_cast<char>(second)};
      if (TableGbkToUtf16(two) != GbkToUtf16(two)) Report("byte pair", first << 8 | second);
    }
  }
  std::printf("%d differences\n", failures);
  return failures == 0 ? 0 : 1;
}
