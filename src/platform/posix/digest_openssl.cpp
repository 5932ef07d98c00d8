#include <openssl/evp.h>

#include <cstdlib>

#include "platform/digest.h"

namespace yaoheng::platform {

Md5Digest Md5(std::string_view bytes) {
  Md5Digest digest{};
  unsigned int length = 0;
  // EVP_Digest fails only when the library cannot work at all.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != digest.size()) {
    std::abort();
  }
  return digest;
}

}  // namespace yaoheng::platform
