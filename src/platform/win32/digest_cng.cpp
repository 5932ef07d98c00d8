#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>

#include "platform/digest.h"

namespace yaoheng::platform {

Md5Digest Md5(std::string_view bytes) {
  // The algorithm provider is opened once and kept for the life of the process.
  static const BCRYPT_ALG_HANDLE algorithm = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0))) {
      std::abort();
    }
    return handle;
  }();
  Md5Digest digest{};
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
  // BCryptHashData takes a ULONG length; feed very long inputs in pieces.
  std::string_view rest = bytes;
  while (ok && !rest.empty()) {
    const std::size_t piece = std::min<std::size_t>(rest.size(), 1u << 30);
    ok = BCRYPT_SUCCESS(BCryptHashData(hash,
                                       reinterpret_cast<PUCHAR>(const_cast<char*>(rest.data())),
                                       static_cast<ULONG>(piece), 0));
    rest.remove_prefix(piece);
  }
  ok = ok &&
       BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  if (hash != nullptr) BCryptDestroyHash(hash);
  if (!ok) std::abort();
  return digest;
}

}  // namespace yaoheng::platform
