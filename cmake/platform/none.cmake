# No front end: the layers and their tests only (the sanitizer tree), on the POSIX
# codec (iconv) and digest (OpenSSL).
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
set(platform_codec posix/codec_iconv.cpp)
set(platform_digest posix/digest_openssl.cpp)
set(platform_libraries OpenSSL::Crypto)
set(platform_front_end "")
