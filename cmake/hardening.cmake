# YAOHENG_HARDEN: the compiler's and linker's protections a distribution builds with, on
# the release trees (make dist, make bench). The test trees go without: the sanitizer
# tree's clang rejects some of them, and the tests check behaviour, not the build.
#
# Linux: Debian's own flags, from dpkg-buildflags with every hardening feature on
# (stack protector, _FORTIFY_SOURCE, -z relro -z now; PIE is the compiler's default),
# without its -O2 and -g, which the build type decides. Debian 12's dpkg-buildflags does
# not know stack clash protection and control-flow protection yet (later versions add
# them under the same option), so they are added here.
# Windows (mingw-w64): the stack protector, whose checks come from libssp, linked in
# statically like the rest of the runtime, and _FORTIFY_SOURCE, which mingw-w64's
# headers implement with libssp's checked functions.
option(YAOHENG_HARDEN "Build with the protections a distribution uses" OFF)
if(NOT YAOHENG_HARDEN)
  return()
endif()

if(MINGW)
  add_compile_options(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
  add_link_options(-fstack-protector-strong)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_program(YAOHENG_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              "${YAOHENG_DPKG_BUILDFLAGS}" --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Optimisation and debug information are the build type's; paths are mapped by
    # cmake/packaging.cmake.
    list(FILTER flags EXCLUDE REGEX "^-(O[0-9sgz]?|g[0-9]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(hardening_${kind} ${flags})
  endforeach()
  add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS}
                      -fstack-clash-protection -fcf-protection)
  add_link_options(${hardening_LDFLAGS})
  message(STATUS "Hardening: ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} "
                 "-fstack-clash-protection -fcf-protection; linking ${hardening_LDFLAGS}")
endif()
