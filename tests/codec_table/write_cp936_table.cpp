// Writes what the Linux codec gives for every UTF-16 unit from U+0001 to U+FFFF outside
// the surrogates, in that order, as the reference the other platforms' codecs are
// compared with. Run at build time on the build machine:
//   write_cp936_table TABLE.bin TABLE.inc
// TABLE.bin holds two bytes per unit: the code page 936 bytes, a single byte after a
// zero byte. TABLE.inc holds the same values as C++ initialisers, 0xHHLL each.
#include <cstdio>
#include <string>

#include "platform/codec.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TABLE.bin TABLE.inc\n", argv[0]);
    return 2;
  }
  FILE* bin = std::fopen(argv[1], "wb");
  FILE* inc = std::fopen(argv[2], "w");
  if (bin == nullptr || inc == nullptr) {
    std::perror("write_cp936_table");
    return 1;
  }
  int column = 0;
  for (unsigned unit = 0x0001; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    const std::string gbk = yaoheng::platform::Utf16ToGbk(std::u16string(1, char16_t(unit)));
    if (gbk.empty() || gbk.size() > 2) {
      std::fprintf(stderr, "U+%04X gives %zu bytes\n", unit, gbk.size());
      return 1;
    }
    const unsigned high = gbk.size() == 2 ? static_cast<unsigned char>(gbk[0]) : 0;
    const unsigned low = static_cast<unsigned char>(gbk.back());
    std::fputc(static_cast<int>(high), bin);
    std::fputc(static_cast<int>(low), bin);
    std::fprintf(inc, "0x%02X%02X,%s", high, low, ++column % 12 == 0 ? "\n" : "");
  }
  std::fputc('\n', inc);
  return std::fclose(bin) == 0 && std::fclose(inc) == 0 ? 0 : 1;
}
