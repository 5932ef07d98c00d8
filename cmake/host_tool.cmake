# yaoheng_host_tool(NAME [ALL] OUTPUT file SOURCES ... [LAYERS layer...] [INCLUDES dir...]
#                   [LIBRARIES flag...] [DEPENDS file-or-target...])
# A program for the build machine, built by its own compiler (a cross-built or browser
# tree needs it to write or check tables at build time), and the target NAME that builds
# it (built by default with ALL). It sees the layers it names through their include roots (include/<layer>/), as
# the libraries do, so an include of a layer it does not name is not found; INCLUDES
# are further folders of its own (a front end's, a generated table's).
function(yaoheng_host_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ALL" "OUTPUT" "SOURCES;LAYERS;INCLUDES;LIBRARIES;DEPENDS")
  find_program(YAOHENG_HOST_CXX NAMES c++ g++ REQUIRED)
  set(flags)
  set(headers)
  foreach(layer IN LISTS arg_LAYERS)
    list(APPEND flags "-I${PROJECT_BINARY_DIR}/include/${layer}")
    file(GLOB layer_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${layer}/*.h")
    list(APPEND headers ${layer_headers})
  endforeach()
  foreach(dir IN LISTS arg_INCLUDES)
    list(APPEND flags "-I${dir}")
    file(GLOB own_headers CONFIGURE_DEPENDS "${dir}/*.h")
    list(APPEND headers ${own_headers})
  endforeach()
  get_filename_component(out_dir "${arg_OUTPUT}" DIRECTORY)
  add_custom_command(
    OUTPUT "${arg_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
    COMMAND "${YAOHENG_HOST_CXX}" -std=c++20 -O1 ${flags} ${arg_SOURCES} ${arg_LIBRARIES}
            -o "${arg_OUTPUT}"
    DEPENDS ${arg_SOURCES} ${headers} ${arg_DEPENDS}
    COMMENT "Building ${name} for the build machine"
    VERBATIM)
  set(all)
  if(arg_ALL)
    set(all ALL)
  endif()
  add_custom_target(${name} ${all} DEPENDS "${arg_OUTPUT}")
endfunction()
