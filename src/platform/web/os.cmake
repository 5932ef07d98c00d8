# yaoheng_web_os: what the web platform layer is built on. The code page 936 tables of
# the web codec, written at build time by gbk_table_gen from the Linux program's own
# conversion (codec_iconv.cpp, compiled for the build machine by its compiler), and the
# MD5 library's import (md5_library.js) for every module that links the layer.
find_program(YAOHENG_HOST_CXX NAMES c++ g++ REQUIRED)
set(web_dir "${PROJECT_SOURCE_DIR}/src/platform/web")
set(table_dir "${PROJECT_BINARY_DIR}/gbk_table")
add_custom_command(
  OUTPUT "${table_dir}/gbk_table.cpp"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${table_dir}"
  COMMAND "${YAOHENG_HOST_CXX}" -std=c++20 -O1 "-I${PROJECT_BINARY_DIR}/include/platform"
          "${web_dir}/gbk_table_gen.cpp" "${PROJECT_SOURCE_DIR}/src/platform/posix/codec_iconv.cpp"
          -o "${table_dir}/gbk_table_gen"
  COMMAND "${table_dir}/gbk_table_gen" "${table_dir}/gbk_table.cpp"
  DEPENDS "${web_dir}/gbk_table_gen.cpp" "${web_dir}/gbk_table_data.h"
          "${PROJECT_SOURCE_DIR}/src/platform/posix/codec_iconv.cpp"
          "${PROJECT_SOURCE_DIR}/src/platform/codec.h"
  COMMENT "Writing the code page 936 tables from the Linux codec")
add_library(yaoheng_web_os STATIC "${web_dir}/codec_table.cpp" "${table_dir}/gbk_table.cpp")
target_include_directories(yaoheng_web_os PUBLIC "${web_dir}")
target_link_options(yaoheng_web_os INTERFACE "--js-library=${web_dir}/md5_library.js")
