# yaoheng_web_os: what the web platform layer is built on. The code page 936 tables of
# the web codec, written at build time by gbk_table_gen from the Linux program's own
# conversion (codec_iconv.cpp, compiled for the build machine by its compiler), and the
# MD5 library's import (md5_library.js) for every module that links the layer.
set(web_dir "${PROJECT_SOURCE_DIR}/src/platform/web")
set(table_dir "${PROJECT_BINARY_DIR}/gbk_table")
yaoheng_host_tool(gbk_table_gen OUTPUT "${table_dir}/gbk_table_gen" LAYERS platform
  SOURCES "${web_dir}/gbk_table_gen.cpp" "${PROJECT_SOURCE_DIR}/src/platform/posix/codec_iconv.cpp"
  DEPENDS "${web_dir}/gbk_table_data.h")
add_custom_command(
  OUTPUT "${table_dir}/gbk_table.cpp"
  COMMAND "${table_dir}/gbk_table_gen" "${table_dir}/gbk_table.cpp"
  DEPENDS "${table_dir}/gbk_table_gen" gbk_table_gen
  COMMENT "Writing the code page 936 tables from the Linux codec")
add_library(yaoheng_web_os STATIC "${web_dir}/codec_table.cpp" "${table_dir}/gbk_table.cpp")
target_include_directories(yaoheng_web_os PUBLIC "${web_dir}")
target_link_options(yaoheng_web_os INTERFACE "--js-library=${web_dir}/md5_library.js")
