// What the panel must show after a run, worked out by the program's own core (the run,
// the score, the comments) on a panel that only records: one colour per line slot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yaoheng::e2e {

// A line slot that the run leaves empty (a line break inside or at the end of a comment).
inline constexpr std::uint32_t kNoLine = 0xFFFFFFFF;

struct ExpectedRun {
  std::int32_t score = 0;
  std::uint32_t comment_colour = 0;  // 0x00BBGGRR
  // Top slot first; kNoLine where nothing is drawn.
  std::vector<std::uint32_t> lines;
  // The text drawn in each slot, as UTF-8; empty where nothing is drawn.
  std::vector<std::string> texts;
  // What a screen reader reads of the panel afterwards, one line each, as UTF-8.
  std::vector<std::string> readable;
};

// One run for the name (code page 936 bytes); with `nested`, a second run for the same
// name is started inside the first pause of the first one, as a second click would.
ExpectedRun ExpectRun(std::string_view name_gbk, bool nested = false);

// The name as the program takes it from the edit box: UTF-8 to code page 936, every
// character the code page lacks becoming "?" per UTF-16 code unit.
std::string NameBytes(std::string_view utf8);

}  // namespace yaoheng::e2e
