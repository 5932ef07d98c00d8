# cmake -DSTAMP=file -DFILES=a;b;... -P check_includes.cmake
# Fails on a quoted include that climbs out of its file's folder ("../app/program.h"):
# such a path finds a header of another layer beside the include roots, which the roots
# are there to refuse. A header is named by its layer path or from its own folder.
set(found)
foreach(source IN LISTS FILES)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\.[/\\\\]")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "An include climbs out of its folder; name the header by its layer "
                      "path (\"app/program.h\") instead:${found}")
endif()
file(WRITE "${STAMP}" "")
