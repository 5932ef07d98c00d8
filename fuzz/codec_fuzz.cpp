// The code page 936 codec on arbitrary input: UTF-16 to GBK never fails and gives one
// byte or two per unit; GBK to UTF-16 never fails; text that went through GBK once
// comes back to the same bytes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string utf16(size / 2, u'\0');
  std::memcpy(utf16.data(), data, utf16.size() * 2);
  const std::string gbk = yaoheng::platform::Utf16ToGbk(utf16);
  if (gbk.size() < utf16.size() || gbk.size() > 2 * utf16.size()) std::abort();
  if (yaoheng::platform::Utf16ToGbk(yaoheng::platform::GbkToUtf16(gbk)) != gbk) std::abort();

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string decoded = yaoheng::platform::GbkToUtf16(bytes);
  if (decoded.size() > bytes.size()) std::abort();
  return 0;
}
