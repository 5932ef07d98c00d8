// The character score of a name: from the MD5 digest of the name's code page 936 bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace yaoheng::calc {

// The absolute value of n, formed through its text.
std::int32_t AbsByText(std::int32_t n);

// The score of a name, 1 to 100 for every name; the same bytes give the same score.
std::int32_t ComputeNameScore(std::string_view name);

}  // namespace yaoheng::calc
