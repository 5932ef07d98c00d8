# Installs the build into a scratch prefix and checks what a desktop needs of it: the
# program, its menu entry and its icon in the hicolor theme. -DBUILD=... -DPREFIX=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program "${PREFIX}/bin/yaoheng")
set(entry "${PREFIX}/share/applications/yaoheng.desktop")
set(icon "${PREFIX}/share/icons/hicolor/72x72/apps/yaoheng.png")
foreach(file IN ITEMS "${program}" "${entry}" "${icon}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${program}" UNRESOLVED_DEPENDENCIES_VAR missing)
if(missing)
  message(FATAL_ERROR "the installed program misses ${missing}")
endif()

# The entry's keys, one per line, the categories apart: in a list their ';' would split.
file(READ "${entry}" text)
foreach(line IN ITEMS "[Desktop Entry]" "Type=Application" "Name=曜衡匣" "Exec=yaoheng"
                      "Icon=yaoheng")
  string(FIND "\n${text}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${entry} lacks the line ${line}")
  endif()
endforeach()
string(FIND "${text}" "\nCategories=Game;Amusement;\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${entry} lacks the categories Game and Amusement")
endif()

# A PNG whose header says 72 x 72.
file(READ "${icon}" header LIMIT 24 HEX)
if(NOT header MATCHES "^89504e470d0a1a0a0000000d494844520000004800000048$")
  message(FATAL_ERROR "${icon} is no 72 x 72 PNG: ${header}")
endif()
