#include "codec_table.h"

#include <array>
#include <cstdint>
#include <vector>

#include "gbk_table_data.h"

namespace yaoheng::platform::web {
namespace {

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// No code: a trail byte is never 0xFF.
constexpr std::uint16_t kNone = 0xFFFF;

// Both directions, unpacked once from the stored tables.
struct Tables {
  std::vector<std::uint16_t> pairs;      // unit by double-byte code index, 0: none
  std::vector<std::uint16_t> encodings;  // code by unit: a byte or a double-byte code
  Tables() : pairs(table::kPairCount), encodings(0x10000, kNone) {
    std::uint16_t unit = 0;
    for (std::size_t i = 0; i < table::kPairCount; ++i) {
      unit = static_cast<std::uint16_t>(unit + table::kPairDeltas[i]);
      pairs[i] = unit;
    }
    // The first code that decodes to a unit encodes it: single bytes, then pairs.
    for (unsigned b = 0; b < 256; ++b) {
      const std::uint16_t u = table::kSingle[b];
      if (u == table::kLeadByte || u == 0xFFFD || encodings[u] != kNone) continue;
      encodings[u] = static_cast<std::uint16_t>(b);
    }
    for (std::size_t i = 0; i < table::kPairCount; ++i) {
      const std::uint16_t u = pairs[i];
      if (u == 0 || u == 0xFFFD || encodings[u] != kNone) continue;
      encodings[u] = static_cast<std::uint16_t>(((table::kLeadFirst + i / table::kTrails) << 8) |
                                                (table::kTrailFirst + i % table::kTrails));
    }
    for (std::size_t i = 0; i < table::kExceptionCount; ++i) {
      const table::EncodeException& exception = table::kExceptions[i];
      encodings[exception.unit] = exception.code != 0 ? exception.code : kNone;
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

std::string TableUtf16ToGbk(std::u16string_view text) {
  const Tables& tables = GetTables();
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsSurrogate(unit)) {
      // Outside the BMP, or an unpaired surrogate: one "?" per unit.
      out.push_back('?');
      continue;
    }
    const std::uint16_t code = tables.encodings[unit];
    if (code == kNone) {
      out.push_back('?');
    } else if (code > 0xFF) {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    } else {
      out.push_back(static_cast<char>(code));
    }
  }
  return out;
}

std::u16string TableGbkToUtf16(std::string_view gbk) {
  const Tables& tables = GetTables();
  std::u16string out;
  out.reserve(gbk.size());
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    const std::uint16_t single = table::kSingle[byte];
    if (single != table::kLeadByte) {
      out.push_back(static_cast<char16_t>(single));
      continue;
    }
    if (i + 1 < gbk.size()) {
      const auto trail = static_cast<unsigned char>(gbk[i + 1]);
      if (trail >= table::kTrailFirst && trail <= table::kTrailLast) {
        const std::uint16_t unit =
            tables
                .pairs[(byte - table::kLeadFirst) * table::kTrails + (trail - table::kTrailFirst)];
        if (unit != 0) {
          out.push_back(static_cast<char16_t>(unit));
          ++i;
          continue;
        }
      }
    }
    // An invalid or truncated sequence: one replacement character, then go on after
    // its first byte.
    out.push_back(u'\uFFFD');
  }
  return out;
}

}  // namespace yaoheng::platform::web
