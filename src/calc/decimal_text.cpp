#include "calc/decimal_text.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace yaoheng::calc::portable {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `word` (lower case) stands at `at`, in any case.
bool HasWordAt(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(text[at + i]) != word[i]) return false;
  }
  return true;
}

// Length of the number without sign at `at`: "inf", "infinity", "nan", "nan(...)", or
// digits with at most one '.' and at least one digit, then an exponent only if it has
// digits. 0 when there is none.
std::size_t NumberLength(std::string_view text, std::size_t at) {
  if (HasWordAt(text, at, "infinity")) return 8;
  if (HasWordAt(text, at, "inf")) return 3;
  if (HasWordAt(text, at, "nan")) {
    std::size_t end = at + 3;
    if (end < text.size() && text[end] == '(') {
      std::size_t close = end + 1;
      while (close < text.size() && (IsDigit(text[close]) || text[close] == '_' ||
                                     (Lower(text[close]) >= 'a' && Lower(text[close]) <= 'z'))) {
        ++close;
      }
      if (close < text.size() && text[close] == ')') end = close + 1;
    }
    return end - at;
  }
  std::size_t end = at;
  std::size_t digits = 0;
  while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
  }
  if (digits == 0) return 0;
  if (end < text.size() && Lower(text[end]) == 'e') {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      while (exponent < text.size() && IsDigit(text[exponent])) ++exponent;
      end = exponent;
    }
  }
  return end - at;
}

}  // namespace

std::string FormatG13(double value) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%.13g", value);
  if (length <= 0) return std::string();
  std::string text(buffer, static_cast<std::size_t>(length));
  // The only character of "%g" that a locale changes is the decimal point, which may
  // take more than one byte.
  const char* const point = std::localeconv()->decimal_point;
  const std::size_t point_length = std::strlen(point);
  if (point_length != 0 && !(point_length == 1 && point[0] == '.')) {
    const std::size_t at = text.find(point);
    if (at != std::string::npos) {
      text.erase(at + 1, point_length - 1);
      text[at] = '.';
    }
  }
  return text;
}

double ParseLeadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t length = NumberLength(text, at);
  if (length == 0) return 0.0;
  // strtod converts (correctly rounded, with its answers beyond the range of a double)
  // what the scan above has delimited, written with the locale's decimal point.
  std::string number(text.substr(at, length));
  const std::size_t dot = number.find('.');
  if (dot != std::string::npos) {
    number = number.substr(0, dot) + std::localeconv()->decimal_point + number.substr(dot + 1);
  }
  const double value = std::strtod(number.c_str(), nullptr);
  return negative ? -value : value;
}

}  // namespace yaoheng::calc::portable
