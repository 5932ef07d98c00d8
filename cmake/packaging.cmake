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
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" YAOHENG_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
# The AppStream component (reverse domain name, kept for every release).
set(YAOHENG_APPSTREAM_ID "org.yaoheng.yaoheng")
# Addresses are configuration, not source: the project has no web home of its own, and a
# release must not send anyone to an address that does not exist. Without a homepage the
# Debian package and the AppStream data have no homepage field; without a maintainer
# make-dist.sh takes the release commit's committer from git.
set(YAOHENG_HOMEPAGE "" CACHE STRING "The project's web home, ending in / (none if empty)")
set(YAOHENG_MAINTAINER "" CACHE STRING
    "Who answers for the Debian package: name <address> (empty: the release commit's committer)")
# Trees configured before kept the stand-ins this project once had as defaults.
foreach(address IN ITEMS YAOHENG_HOMEPAGE YAOHENG_MAINTAINER)
  if(${address} MATCHES "@?yaoheng\\.example/?>?$")
    set_property(CACHE ${address} PROPERTY VALUE "")
  endif()
endforeach()
if(YAOHENG_HOMEPAGE)
  set(YAOHENG_HOMEPAGE_XML "\n  <url type=\"homepage\">${YAOHENG_HOMEPAGE}</url>")
else()
  set(YAOHENG_HOMEPAGE_XML "")
endif()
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
  # The static runtime's libraries bring debug sections, which a release program leaves
  # out, as the one shipped does: Wine reads every section of a program into memory.
  add_link_options("$<$<CONFIG:Release>:-Wl,--strip-debug>")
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
