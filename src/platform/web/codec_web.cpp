// Code page 936 in the browser: the tables made from the Linux program's conversion.
#include "codec_table.h"
#include "platform/codec.h"

namespace yaoheng::platform {

std::string Utf16ToGbk(std::u16string_view text) { return web::TableUtf16ToGbk(text); }

std::u16string GbkToUtf16(std::string_view gbk) { return web::TableGbkToUtf16(gbk); }

}  // namespace yaoheng::platform
