#include "calc/text_values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "calc/decimal_text.h"
#include "texts/gbk_texts.h"

// libc++ declares the floating-point std::to_chars and std::from_chars only once it
// implements them (it then defines __cpp_lib_to_chars); without them the portable
// conversions stand in. A platform may also choose them (YAOHENG_PORTABLE_DECIMAL):
// with a static runtime, libstdc++'s floating-point <charconv> (its shortest-form tables)
// is about 200 kB of the program.
#if (defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)) || defined(YAOHENG_PORTABLE_DECIMAL)
#define YAOHENG_FLOAT_CHARCONV 0
#else
#define YAOHENG_FLOAT_CHARCONV 1
#endif

namespace yaoheng::calc {
namespace {

// Bytes a scan steps over at `pos`: a lead byte of 0x80 or above takes its trail byte
// along, so that a match never begins inside a double-byte character.
std::size_t CharWidthAt(std::string_view text, std::size_t pos) {
  const bool lead = static_cast<unsigned char>(text[pos]) >= 0x80;
  return (lead && pos + 1 < text.size()) ? 2 : 1;
}

bool MatchesAt(std::string_view text, std::size_t pos, std::string_view search) {
  return text.compare(pos, search.size(), search) == 0;
}

}  // namespace

std::int32_t TextLength(std::string_view text) {
  return static_cast<std::int32_t>(BytesToText(text).size());
}

std::int32_t CharCode(std::string_view text, std::int32_t position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
  return static_cast<std::int8_t>(text[static_cast<std::size_t>(position) - 1]);
}

std::string ToBytes(std::string_view text) { return BytesToText(text); }

Text BytesToText(std::string_view bytes) {
  return Text(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

Text IntToText(std::int32_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Text(buffer, result.ptr);
}

Text RealToText(double value) {
#if YAOHENG_FLOAT_CHARCONV
  // "%.13g" as printf gives it in the C locale, whatever locale is in force.
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
  return Text(buffer, result.ptr);
#else
  return portable::FormatG13(value);
#endif
}

double TextToNumber(std::string_view text) {
  const Text s = BytesToText(text);
#if YAOHENG_FLOAT_CHARCONV
  // strtod's grammar without its dependence on the C locale: from_chars reads the same
  // decimal form; the white space and the sign it does not take are handled here.
  const char* first = s.data();
  const char* const last = s.data() + s.size();
  while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r'))) ++first;
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  if (first == last || *first == '+' || *first == '-') return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error == std::errc::invalid_argument) return 0.0;
  if (error == std::errc::result_out_of_range) {
    // Beyond the range of a double: strtod's answer (infinity or a value near zero).
    value = portable::ParseLeadingNumber(
        std::string_view(first, static_cast<std::size_t>(end - first)));
  }
  return negative ? -value : value;
#else
  return portable::ParseLeadingNumber(s);
#endif
}

std::int32_t TruncateToInt(double value) {
  // Outside the 64-bit range (and for NaN) the processor's conversion yields its
  // "indefinite" value 0x8000000000000000, whose low 32 bits are 0.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
  const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

Text ReplaceText(std::string_view text, std::string_view search, std::string_view replacement) {
  if (text.empty() || search.empty()) return Text(text);
  Text result;
  result.reserve(text.size());
  std::size_t pos = 0;
  while (text.size() - pos >= search.size()) {
    if (MatchesAt(text, pos, search)) {
      result.append(replacement);
      pos += search.size();
    } else {
      const std::size_t width = CharWidthAt(text, pos);
      result.append(text.substr(pos, width));
      pos += width;
    }
  }
  result.append(text.substr(pos));
  return result;
}

TextArray SplitText(std::string_view text, std::string_view separator) {
  TextArray pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  std::size_t scan = 0;
  if (!separator.empty()) {
    while (text.size() - scan >= separator.size()) {
      if (MatchesAt(text, scan, separator)) {
        pieces.emplace_back(text.substr(start, scan - start));
        scan += separator.size();
        start = scan;
      } else {
        scan += CharWidthAt(text, scan);
      }
    }
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

Text JoinTexts(std::initializer_list<std::string_view> texts) {
  std::size_t length = 0;
  for (std::string_view text : texts) length += text.size();
  Text result;
  result.reserve(length);
  for (std::string_view text : texts) result.append(text);
  return result;
}

const Text& ElementAt(const TextArray& array, std::int32_t index, const FatalReport& fatal) {
  if (index < 1) fatal(texts::kErrorIndexBelowOne, 4);
  if (static_cast<std::size_t>(index) > array.size()) fatal(texts::kErrorIndexAboveCount, 1);
  return array[static_cast<std::size_t>(index) - 1];
}

}  // namespace yaoheng::calc
