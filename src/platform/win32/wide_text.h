// UTF-16 as the W functions take it. On Windows wchar_t is a UTF-16 code unit, so the
// program's std::u16string and the API's wide strings differ only in their type.
#pragma once

#include <string>
#include <string_view>

namespace yaoheng::platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W API works in UTF-16 code units");

inline std::wstring ToWide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

inline std::u16string FromWide(std::wstring_view text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace yaoheng::platform::win32
