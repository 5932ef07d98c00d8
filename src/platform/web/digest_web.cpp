// MD5 in the browser: the page's MD5 library (spark-md5, bundled into the page).
#include "page_imports.h"
#include "platform/digest.h"

namespace yaoheng::platform {

Md5Digest Md5(std::string_view bytes) {
  Md5Digest digest{};
  yh_md5(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
         digest.data());
  return digest;
}

}  // namespace yaoheng::platform
