# The release: one version (project()), its date (CHANGELOG.md), and what a package
# needs from the build: the version for the Windows resources, the AppStream data and
# the manual page for the Linux install, and builds that give the same bytes each time.

# The release date comes from the version's entry in CHANGELOG.md, so the metadata of a
# release never depends on when it was built.
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" release_line
     REGEX "^## ${PROJECT_VERSION} - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(NOT release_line)
  message(FATAL_ERROR "CHANGELOG.md has no entry '## ${PROJECT_VERSION} - YYYY-MM-DD'")
endif()
string(REGEX REPLACE "^.* - " "" YAOHENG_RELEASE_DATE "${release_line}")

set(YAOHENG_PUBLISHER "The yaoheng developers")
set(YAOHENG_MAINTAINER "${YAOHENG_PUBLISHER} <yaoheng@yaoheng.example>"
    CACHE STRING "Who answers for the Debian package: name <address>")
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" YAOHENG_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
# The AppStream component (reverse domain name, kept for every release) and the web home
# that the metadata links to; the .example address stands until the project has a home.
set(YAOHENG_APPSTREAM_ID "org.yaoheng.yaoheng")
set(YAOHENG_HOMEPAGE "https://yaoheng.example/" CACHE STRING "The project's web home, ending in /")
set(packaging_dir "${PROJECT_SOURCE_DIR}/packaging")
set(packaging_out "${PROJECT_BINARY_DIR}/packaging")

# The version record of yaoheng.exe has four parts; the fourth is always 0.
configure_file("${packaging_dir}/yaoheng_version.h.in" "${packaging_out}/yaoheng_version.h" @ONLY)
# What tools/make-dist.sh reads back from a configured tree.
configure_file("${packaging_dir}/release.env.in" "${packaging_out}/release.env" @ONLY)

# Same sources, same bytes: no build-tree or source-tree paths in the objects, and no
# link time in the PE header of Windows programs.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
                    "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")
if(MINGW)
  add_link_options("LINKER:--no-insert-timestamp")
elseif(NOT WIN32)
  # With the relocations resolved at start the whole GOT can be read-only.
  add_link_options("LINKER:-z,now")
endif()

# The Linux program's metadata beside its desktop entry and icon.
if(YAOHENG_PLATFORM STREQUAL "qt")
  include(GNUInstallDirs)
  configure_file("${packaging_dir}/linux/yaoheng.metainfo.xml.in"
                 "${packaging_out}/${YAOHENG_APPSTREAM_ID}.metainfo.xml" @ONLY)
  configure_file("${packaging_dir}/linux/yaoheng.6.in" "${packaging_out}/yaoheng.6" @ONLY)
  install(FILES "${packaging_out}/${YAOHENG_APPSTREAM_ID}.metainfo.xml"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  install(FILES "${packaging_out}/yaoheng.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
endif()
