// Conversion between UTF-16 and code page 936 (GBK) bytes, supplied by the operating
// system (iconv on Linux, the Win32 code page functions on Windows).
//
// Both programs convert by one table, so that a name gets the same bytes, and so the
// same score, on every platform:
// - A UTF-16 unit that code page 936 cannot represent becomes one "?" (0x3F), with no
//   best-fit substitute ("x²" gives "x?", never "x2"): a character outside the BMP gives
//   "??", an unpaired surrogate "?".
// - The private-use units U+E000 to U+E864 and U+F8F5 count as not representable, and
//   the code page's user-defined byte pairs are invalid. Windows alone maps the two onto
//   each other (and U+F8F5 to the lone byte 0xFF); glibc has no such areas, and their
//   glyphs are whatever a machine's own font puts there, so no name relies on them.
#pragma once

#include <string>
#include <string_view>

namespace yaoheng::platform {

// UTF-16 to code page 936, by the rules above.
std::string Utf16ToGbk(std::u16string_view text);

// Code page 936 to UTF-16. Never fails: a byte sequence that is not valid code page 936,
// a user-defined pair included, becomes one U+FFFD and conversion goes on with the byte
// after its first byte.
std::u16string GbkToUtf16(std::string_view gbk);

}  // namespace yaoheng::platform
