// Conversion between UTF-16 and code page 936 (GBK) bytes, supplied by the operating
// system (iconv on Linux, the Win32 code page functions on Windows).
#pragma once

#include <string>
#include <string_view>

namespace yaoheng::platform {

// UTF-16 to code page 936. Every character that code page 936 cannot represent becomes
// one "?" (0x3F) per UTF-16 code unit, as Windows converts it: a character outside the
// BMP gives "??", an unpaired surrogate "?".
std::string Utf16ToGbk(std::u16string_view text);

// Code page 936 to UTF-16. Never fails: a byte sequence that is not valid code page 936
// becomes U+FFFD.
std::u16string GbkToUtf16(std::string_view gbk);

}  // namespace yaoheng::platform
