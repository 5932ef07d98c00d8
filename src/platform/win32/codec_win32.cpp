#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "platform/codec.h"

namespace yaoheng::platform {
namespace {

// Always code page 936, never the ANSI code page, so that a name scores the same on a
// Windows of any display language.
constexpr UINT kCodePage = 936;

// The private-use units Windows maps to the code page's user-defined areas, and to the
// byte 0xFF; the program treats them as characters the code page does not have (codec.h).
bool IsUserDefined(char16_t unit) { return (unit >= 0xE000 && unit <= 0xE864) || unit == 0xF8F5; }

}  // namespace

std::string Utf16ToGbk(std::u16string_view text) {
  if (text.empty()) return {};
  std::u16string own;
  if (std::any_of(text.begin(), text.end(), IsUserDefined)) {
    own.assign(text);
    std::replace_if(own.begin(), own.end(), IsUserDefined, u'?');
    text = own;
  }
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int units = static_cast<int>(text.size());
  // No best fit: "x²" must not reach the score as "x2". Every unit code page 936 cannot
  // represent becomes the default character "?".
  constexpr DWORD kFlags = WC_NO_BEST_FIT_CHARS;
  const int length = WideCharToMultiByte(kCodePage, kFlags, wide, units, nullptr, 0, "?", nullptr);
  if (length <= 0) std::abort();
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kCodePage, kFlags, wide, units, out.data(), length, "?", nullptr);
  return out;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  if (gbk.empty()) return {};
  const int bytes = static_cast<int>(gbk.size());
  const int length =
      MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, gbk.data(), bytes, nullptr, 0);
  if (length > 0) {
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(kCodePage, 0, gbk.data(), bytes, reinterpret_cast<wchar_t*>(out.data()),
                        length);
    if (std::none_of(out.begin(), out.end(), IsUserDefined)) return out;
  }
  // Some sequence is invalid or user-defined: convert character by character, each such
  // one becoming U+FFFD, and go on with the byte after its first byte.
  std::u16string out;
  out.reserve(gbk.size());
  for (std::size_t pos = 0; pos < gbk.size();) {
    const bool lead = IsDBCSLeadByteEx(kCodePage, static_cast<BYTE>(gbk[pos])) != 0;
    const int width = (lead && pos + 1 < gbk.size()) ? 2 : 1;
    wchar_t unit = 0;
    if ((lead && width == 1) ||
        MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, gbk.data() + pos, width, &unit, 1) !=
            1 ||
        IsUserDefined(static_cast<char16_t>(unit))) {
      out.push_back(u'\uFFFD');
      pos += 1;
    } else {
      out.push_back(static_cast<char16_t>(unit));
      pos += static_cast<std::size_t>(width);
    }
  }
  return out;
}

}  // namespace yaoheng::platform
