# The browser: the web front end in WebAssembly (Debian's emscripten). Code page 936 from
# tables made at build time from the Linux program's own conversion (the browser can
# decode GBK but not encode it); MD5 from the page's MD5 library.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "The web platform builds with emscripten: use the web preset.")
endif()
include("${PROJECT_SOURCE_DIR}/src/platform/web/os.cmake")
set(platform_codec web/codec_web.cpp)
set(platform_digest web/digest_web.cpp)
set(platform_libraries yaoheng_web_os)
set(platform_front_end web)

