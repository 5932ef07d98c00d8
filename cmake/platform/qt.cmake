# Linux: the Qt 6 Widgets front end; code page 936 through iconv, MD5 through OpenSSL.
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
set(platform_codec posix/codec_iconv.cpp)
set(platform_digest posix/digest_openssl.cpp)
set(platform_libraries OpenSSL::Crypto)
set(platform_front_end qt)
