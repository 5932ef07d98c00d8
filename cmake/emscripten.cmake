# Toolchain of the web tree: Debian's emscripten. Its link step runs JavaScript passes
# under node that need Debian's acorn module, which a node that is not Debian's own finds
# only through NODE_PATH; so the configure checks and every link get it.
set(YAOHENG_NODE_PATH "/usr/share/nodejs" CACHE PATH "Where Debian's node modules (acorn) are")
set(ENV{NODE_PATH} "${YAOHENG_NODE_PATH}")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${YAOHENG_NODE_PATH}")
