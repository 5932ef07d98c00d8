// The MD5 digest (RFC 1321), supplied by the operating system's crypto (OpenSSL's
// libcrypto on Linux, CNG on Windows).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace yaoheng::platform {

using Md5Digest = std::array<std::uint8_t, 16>;

// The digest of exactly these bytes, in the byte order RFC 1321 defines for the output.
Md5Digest Md5(std::string_view bytes);

}  // namespace yaoheng::platform
