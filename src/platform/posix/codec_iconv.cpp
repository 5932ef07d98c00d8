#include <errno.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>

#include "platform/codec.h"

namespace yaoheng::platform {
namespace {

// One conversion descriptor for a call; iconv keeps shift state in it.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) std::abort();  // glibc always has both
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can; returns the errno that stopped it, 0 at the end.
  int Convert(const char*& in, std::size_t& in_left, std::string& out) {
    char buffer[4096];
    while (in_left > 0) {
      char* out_ptr = buffer;
      std::size_t out_left = sizeof buffer;
      const std::size_t result = iconv(cd_, const_cast<char**>(&in), &in_left, &out_ptr, &out_left);
      out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) return errno;
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// A run of BMP units without surrogates: a character code page 936 cannot represent
// (EILSEQ) becomes one "?".
void AppendBmpRun(Converter& converter, std::u16string_view run, std::string& out) {
  // char16_t units in memory order are UTF-16LE on every platform this builds for.
  const char* in = reinterpret_cast<const char*>(run.data());
  std::size_t in_left = run.size() * sizeof(char16_t);
  while (converter.Convert(in, in_left, out) != 0) {
    out.push_back('?');
    in += sizeof(char16_t);
    in_left -= sizeof(char16_t);
  }
}

}  // namespace

std::string Utf16ToGbk(std::u16string_view text) {
  Converter converter("CP936", "UTF-16LE");
  std::string out;
  out.reserve(text.size() * 2);
  std::size_t start = 0;
  while (start < text.size()) {
    // Code page 936 holds nothing outside the BMP: every surrogate, paired or not, is
    // one "?", as Windows converts it. (glibc would drop some, such as the tag
    // characters U+E0000 to U+E007F, without a trace.)
    if (IsSurrogate(text[start])) {
      out.push_back('?');
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < text.size() && !IsSurrogate(text[end])) ++end;
    AppendBmpRun(converter, text.substr(start, end - start), out);
    start = end;
  }
  return out;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  Converter converter("UTF-16LE", "CP936");
  const char* in = gbk.data();
  std::size_t in_left = gbk.size();
  std::string bytes;
  bytes.reserve(gbk.size() * 2);
  while (converter.Convert(in, in_left, bytes) != 0) {
    // An invalid or truncated sequence: one replacement character, then go on after it.
    bytes.append("\xFD\xFF", 2);
    ++in;
    --in_left;
  }
  std::u16string out(bytes.size() / 2, u'\0');
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(char16_t));
  return out;
}

}  // namespace yaoheng::platform
