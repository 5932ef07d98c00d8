#include <windows.h>

#include <cstdlib>

#include "platform/codec.h"

namespace yaoheng::platform {
namespace {

// Always code page 936, never the ANSI code page, so that a name scores the same on a
// Windows of any display language.
constexpr UINT kCodePage = 936;

}  // namespace

std::string Utf16ToGbk(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int units = static_cast<int>(text.size());
  // The default character "?" stands for every unit code page 936 cannot represent.
  const int length = WideCharToMultiByte(kCodePage, 0, wide, units, nullptr, 0, nullptr, nullptr);
  if (length <= 0) std::abort();
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kCodePage, 0, wide, units, out.data(), length, nullptr, nullptr);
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
    return out;
  }
  // Some sequence is invalid: convert character by character, each invalid one
  // becoming U+FFFD, and go on with the byte after it.
  std::u16string out;
  out.reserve(gbk.size());
  for (std::size_t pos = 0; pos < gbk.size();) {
    const bool lead = IsDBCSLeadByteEx(kCodePage, static_cast<BYTE>(gbk[pos])) != 0;
    const int width = (lead && pos + 1 < gbk.size()) ? 2 : 1;
    wchar_t unit = 0;
    if ((lead && width == 1) || MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS,
                                                    gbk.data() + pos, width, &unit, 1) != 1) {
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
