# Installs the build into a scratch prefix and checks what a desktop needs of it: the
# program, its menu entry (in English and Chinese) and its icon in the hicolor theme at
# each size and as SVG. -DBUILD=... -DPREFIX=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program "${PREFIX}/bin/yaoheng")
set(entry "${PREFIX}/share/applications/yaoheng.desktop")
set(icons "${PREFIX}/share/icons/hicolor")
foreach(file IN ITEMS "${program}" "${entry}" "${icons}/scalable/apps/yaoheng.svg")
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
foreach(line IN ITEMS "[Desktop Entry]" "Type=Application" "Name=Yaoheng" "Name[zh_CN]=曜衡匣"
                      "Comment[zh_CN]=只需要输入你的名字就可以算出你的人品得几分" "Exec=yaoheng"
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

# At each size a PNG whose header gives that size (a theme folder holding the wrong size
# shows a blurred or clipped icon).
foreach(size 16 22 24 32 48 64 72 96 128 256)
  set(icon "${icons}/${size}x${size}/apps/yaoheng.png")
  if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "not installed: ${icon}")
  endif()
  file(READ "${icon}" header LIMIT 24 HEX)
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" side "${side}")
  string(LENGTH "${side}" length)
  math(EXPR pad "8 - ${length}")
  string(REPEAT "0" ${pad} zeros)
  set(side "${zeros}${side}")
  if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452${side}${side}")
    message(FATAL_ERROR "${icon} is no ${size} x ${size} PNG: ${header}")
  endif()
endforeach()
