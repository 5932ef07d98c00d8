#include "calc/name_score.h"

#include "calc/text_values.h"
#include "platform/digest.h"

namespace yaoheng::calc {
namespace {

constexpr std::int32_t kWrap = 100;

}  // namespace

Text DigestText(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  const platform::Md5Digest digest = platform::Md5(ToBytes(name));
  Text text;
  text.reserve(2 * digest.size());
  for (const std::uint8_t byte : digest) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0x0F]);
  }
  return text;
}

std::vector<std::int32_t> RunningSums(std::string_view digest_text) {
  const std::int32_t count = TextLength(digest_text);
  std::vector<std::int32_t> sums;
  sums.reserve(static_cast<std::size_t>(count));
  std::int32_t sum = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t d = AbsByText(CharCode(digest_text, i));
    sum = TruncateToInt(static_cast<double>(sum) + static_cast<double>(d));
    if (sum > kWrap) sum -= kWrap;
    sums.push_back(sum);
  }
  return sums;
}

std::int32_t AbsByText(std::int32_t n) {
  return TruncateToInt(TextToNumber(ReplaceText(IntToText(n), "-", "")));
}

std::int32_t ComputeNameScore(std::string_view name) {
  std::int32_t sum = RunningSums(DigestText(name)).back();
  // A last step can leave the sum above 100 (at most 162); carrying the loop's own
  // rule to the end keeps every score within 1 to 100, so every score has a comment.
  while (sum > kWrap) sum -= kWrap;
  return sum;
}

}  // namespace yaoheng::calc
