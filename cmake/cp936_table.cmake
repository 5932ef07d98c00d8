# yaoheng_cp936_table(DIR): the Linux codec's table of every UTF-16 unit, written at
# build time into DIR/cp936_table.bin and DIR/cp936_table.inc (see
# tests/codec_table/write_cp936_table.cpp) by the build machine's own compiler, so that a
# cross-built tree (Windows, the browser) can compare its codec with it. Defines the
# target cp936_table.
function(yaoheng_cp936_table dir)
  set(src "${PROJECT_SOURCE_DIR}/src")
  set(writer "${dir}/write_cp936_table")
  yaoheng_host_tool(write_cp936_table OUTPUT "${writer}" LAYERS platform
    SOURCES "${PROJECT_SOURCE_DIR}/tests/codec_table/write_cp936_table.cpp"
            "${src}/platform/posix/codec_iconv.cpp")
  add_custom_command(
    OUTPUT "${dir}/cp936_table.bin" "${dir}/cp936_table.inc"
    COMMAND "${writer}" "${dir}/cp936_table.bin" "${dir}/cp936_table.inc"
    DEPENDS "${writer}" write_cp936_table
    COMMENT "Writing the Linux codec's code page 936 table")
  add_custom_target(cp936_table DEPENDS "${dir}/cp936_table.inc")
endfunction()
