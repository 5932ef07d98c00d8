# yaoheng_cp936_table(DIR): the Linux codec's table of every UTF-16 unit, written at
# build time into DIR/cp936_table.bin and DIR/cp936_table.inc (see
# tests/codec_table/write_cp936_table.cpp) by the build machine's own compiler, so that a
# cross-built tree (Windows, the browser) can compare its codec with it. Defines the
# target cp936_table.
function(yaoheng_cp936_table dir)
  find_program(YAOHENG_HOST_CXX NAMES c++ g++ REQUIRED)
  set(src "${PROJECT_SOURCE_DIR}/src")
  set(writer_src "${PROJECT_SOURCE_DIR}/tests/codec_table/write_cp936_table.cpp")
  set(writer "${dir}/write_cp936_table")
  add_custom_command(
    OUTPUT "${dir}/cp936_table.bin" "${dir}/cp936_table.inc"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    COMMAND "${YAOHENG_HOST_CXX}" -std=c++20 -O1 "-I${PROJECT_BINARY_DIR}/include/platform"
            "${writer_src}"
            "${src}/platform/posix/codec_iconv.cpp" -o "${writer}"
    COMMAND "${writer}" "${dir}/cp936_table.bin" "${dir}/cp936_table.inc"
    DEPENDS "${writer_src}" "${src}/platform/posix/codec_iconv.cpp" "${src}/platform/codec.h"
    COMMENT "Writing the Linux codec's code page 936 table")
  add_custom_target(cp936_table DEPENDS "${dir}/cp936_table.inc")
endfunction()
