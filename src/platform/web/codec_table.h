// Code page 936 from tables made at build time from the Linux program's conversion, for
// a platform that has no conversion of its own (the browser decodes GBK but does not
// encode it). The same results as platform/codec.h on Linux, for every input.
#pragma once

#include <string>
#include <string_view>

namespace yaoheng::platform::web {

std::string TableUtf16ToGbk(std::u16string_view text);
std::u16string TableGbkToUtf16(std::string_view gbk);

}  // namespace yaoheng::platform::web
