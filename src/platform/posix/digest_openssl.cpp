#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdlib>

#include "platform/digest.h"

namespace yaoheng::platform {
namespace {

// OpenSSL's MD5, fetched once for the whole program: EVP_md5() would be looked up again
// by name in every digest. The library starts without the system's openssl.cnf and
// without its legacy tables of every cipher and digest: an MD5 of a name needs neither,
// and reading the configuration alone took about 0.7 MB of resident memory. A
// configuration that restricts the default algorithms (a FIPS policy) thus does not
// take the score's MD5 away.
const EVP_MD* Md5Method() {
  static EVP_MD* const method = [] {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_NO_ADD_ALL_CIPHERS |
                            OPENSSL_INIT_NO_ADD_ALL_DIGESTS,
                        nullptr);
    return EVP_MD_fetch(nullptr, "MD5", nullptr);
  }();
  return method;
}

}  // namespace

Md5Digest Md5(std::string_view bytes) {
  Md5Digest digest{};
  unsigned int length = 0;
  const EVP_MD* const method = Md5Method();
  // Neither fails unless the library cannot work at all.
  if (method == nullptr ||
      EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, method, nullptr) != 1 ||
      length != digest.size()) {
    std::abort();
  }
  return digest;
}

}  // namespace yaoheng::platform
