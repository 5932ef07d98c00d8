// This platform's codec against the Linux codec's table of every UTF-16 unit, written at
// build time: a name must give the same bytes, and so the same score, on both.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/codec.h"

namespace yaoheng::platform {
namespace {

constexpr std::uint16_t kLinuxTable[] = {
#include "cp936_table.inc"
};

std::string Bytes(const std::string& gbk) {
  std::string text;
  for (const char byte : gbk) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(byte));
    text += hex;
  }
  return text;
}

TEST(CodecTable, EveryUnitGivesTheBytesTheLinuxCodecGives) {
  std::size_t index = 0;
  int differences = 0;
  std::string shown;
  for (unsigned unit = 0x0001; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    ASSERT_LT(index, std::size(kLinuxTable));
    const std::uint16_t entry = kLinuxTable[index++];
    std::string expected;
    if (entry > 0xFF) expected.push_back(static_cast<char>(entry >> 8));
    expected.push_back(static_cast<char>(entry & 0xFF));
    const std::string here = Utf16ToGbk(std::u16string(1, static_cast<char16_t>(unit)));
    if (here == expected) continue;
    if (++differences <= 20) {
      char line[64];
      std::snprintf(line, sizeof line, "U+%04X: here", unit);
      shown += line + Bytes(here) + ", Linux" + Bytes(expected) + "\n";
    }
  }
  EXPECT_EQ(index, std::size(kLinuxTable));
  EXPECT_EQ(differences, 0) << "the first of them:\n" << shown;
}

}  // namespace
}  // namespace yaoheng::platform
