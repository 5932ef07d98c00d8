// The character score of a name: from the MD5 digest of the name's code page 936 bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "calc/text_values.h"

namespace yaoheng::calc {

// The absolute value of n, formed through its text.
std::int32_t AbsByText(std::int32_t n);

// The MD5 digest of the name's bytes as 32 lower-case hexadecimal digits.
Text DigestText(std::string_view name);

// The running sum after each step over the digest text's character codes: each step
// adds the code and takes 100 off once when that leaves the sum above 100.
std::vector<std::int32_t> RunningSums(std::string_view digest_text);

// The score of a name, 1 to 100 for every name; the same bytes give the same score.
std::int32_t ComputeNameScore(std::string_view name);

}  // namespace yaoheng::calc
