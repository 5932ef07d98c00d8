# The Linux program where no window system can be used: one line on standard error and
# exit status 1, not Qt's abort. -DPROGRAM=... -DRUNTIME_DIR=... (an empty folder)
file(REMOVE_RECURSE "${RUNTIME_DIR}")
file(MAKE_DIRECTORY "${RUNTIME_DIR}")
# Each case: the environment on top of one without any display, and the line expected.
set(neither "^yaoheng: cannot open a window: neither a Wayland compositor \\(WAYLAND_DISPLAY\\) nor an X server \\(DISPLAY\\) can be used\n$")
set(named "^yaoheng: cannot open a window: the window system QT_QPA_PLATFORM names \\(\"wayland\"\\) cannot be used\n$")
set(cases
  "no display" "LANG=C.UTF-8" "${neither}"
  "Wayland session, no compositor" "XDG_SESSION_TYPE=wayland|WAYLAND_DISPLAY=wayland-none" "${neither}"
  "X server gone" "DISPLAY=:999" "${neither}"
  "Wayland asked, no compositor" "QT_QPA_PLATFORM=wayland|WAYLAND_DISPLAY=wayland-none" "${named}")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR e "${i} + 1")
  math(EXPR x "${i} + 2")
  list(GET cases ${i} name)
  list(GET cases ${e} environment)
  list(GET cases ${x} expected)
  string(REPLACE "|" ";" environment "${environment}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            --unset=QT_QPA_PLATFORM --unset=XDG_SESSION_TYPE
            "XDG_RUNTIME_DIR=${RUNTIME_DIR}" ${environment} "${PROGRAM}"
    RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_VARIABLE output TIMEOUT 30)
  if(NOT status EQUAL 1 OR NOT error MATCHES "${expected}" OR NOT output STREQUAL "")
    message(FATAL_ERROR "${name}: status ${status}, standard error:\n${error}")
  endif()
endforeach()
