// Splits a fuzzer's bytes into a few byte strings at 0xFF 0x00 pairs, so that one input
// carries a text and its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace yaoheng::fuzz {

inline std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size,
                                       std::size_t count) {
  std::vector<std::string> fields(count);
  std::size_t field = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (field + 1 < count && i + 1 < size && data[i] == 0xFF && data[i + 1] == 0x00) {
      ++field;
      ++i;
      continue;
    }
    fields[field].push_back(static_cast<char>(data[i]));
  }
  return fields;
}

}  // namespace yaoheng::fuzz
