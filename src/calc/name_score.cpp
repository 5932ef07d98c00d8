#include "calc/name_score.h"

#include "calc/text_values.h"
#include "platform/digest.h"

namespace yaoheng::calc {
namespace {

constexpr std::int32_t kWrap = 100;

// The digest as 32 lower-case hexadecimal digits, high digit first.
Text DigestText(const platform::Md5Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  Text text;
  text.reserve(2 * digest.size());
  for (const std::uint8_t byte : digest) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0x0F]);
  }
  return text;
}

}  // namespace

std::int32_t AbsByText(std::int32_t n) {
  return TruncateToInt(TextToNumber(ReplaceText(IntToText(n), "-", "")));
}

std::int32_t ComputeNameScore(std::string_view name) {
  const Text digest_text = DigestText(platform::Md5(ToBytes(name)));
  const std::int32_t count = TextLength(digest_text);
  std::int32_t sum = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t d = AbsByText(CharCode(digest_text, i));
    sum = TruncateToInt(static_cast<double>(sum) + static_cast<double>(d));
    if (sum > kWrap) sum -= kWrap;
  }
  // A last step can leave the sum above 100 (at most 162); carrying the loop's own
  // rule to the end keeps every score within 1 to 100, so every score has a comment.
  while (sum > kWrap) sum -= kWrap;
  return sum;
}

}  // namespace yaoheng::calc
