// The code page 936 tables that gbk_table_gen writes at build time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yaoheng::platform::web::table {

inline constexpr unsigned kLeadFirst = 0x81;
inline constexpr unsigned kLeadLast = 0xFE;
inline constexpr unsigned kTrailFirst = 0x40;
inline constexpr unsigned kTrailLast = 0xFE;
inline constexpr unsigned kTrails = kTrailLast - kTrailFirst + 1;
inline constexpr std::size_t kPairCount = (kLeadLast - kLeadFirst + 1) * kTrails;
// In kSingle: the byte begins a double-byte code.
inline constexpr std::uint16_t kLeadByte = 0xFFFF;

// A unit whose encoding is not the first code decoding to it; code 0: not representable.
struct EncodeException {
  std::uint16_t unit;
  std::uint16_t code;
};

extern const std::uint16_t kSingle[256];
// The unit of each double-byte code (0: not a character) minus the unit of the code
// before it, modulo 2^16.
extern const std::uint16_t kPairDeltas[kPairCount];
extern const EncodeException kExceptions[];
extern const std::size_t kExceptionCount;

}  // namespace yaoheng::platform::web::table
