// Conversions between texts, byte strings and numbers. A text is a std::string of code
// page 936 bytes; positions count bytes from 1; a byte of 0x80 or above and the byte
// after it form one double-byte character. Every function is pure and never fails.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace yaoheng::calc {

using Text = std::string;
using TextArray = std::vector<std::string>;

// Bytes before the terminator; a double-byte character counts 2.
std::int32_t TextLength(std::string_view text);
// The byte at a 1-based position as a signed 8-bit value; 0 outside the text.
std::int32_t CharCode(std::string_view text, std::int32_t position);
// The bytes of the text (a byte string may hold zero bytes; a text does not).
std::string ToBytes(std::string_view text);
// The bytes up to, not including, the first zero byte.
Text BytesToText(std::string_view bytes);
// "%d".
Text IntToText(std::int32_t value);
// "%.13g".
Text RealToText(double value);
// The decimal number at the start of the text, as strtod reads it in the C locale;
// 0 when there is none.
double TextToNumber(std::string_view text);
// Toward zero, through a 64-bit integer whose low 32 bits are the result.
std::int32_t TruncateToInt(double value);
// Every occurrence of `search` replaced, left to right, without overlap; a match never
// begins on the second byte of a double-byte character.
Text ReplaceText(std::string_view text, std::string_view search, std::string_view replacement);
// The pieces between separators; a separator at the very end yields no empty last piece,
// and an empty text no piece at all.
TextArray SplitText(std::string_view text, std::string_view separator);
// The texts one after the other.
Text JoinTexts(std::initializer_list<std::string_view> texts);

// Reports an unrecoverable error; does not return on a real platform.
using FatalReport = std::function<void(std::string_view message_gbk, std::int32_t code)>;

// Element `index` (from 1) of an array; an index outside 1 to the element count is a
// fatal error (code 4 below 1, code 1 above the count).
const Text& ElementAt(const TextArray& array, std::int32_t index, const FatalReport& fatal);

}  // namespace yaoheng::calc
