#!/bin/sh
# Runs a Windows program under Wine in the given private prefix, made on first use:
#   wine-run.sh PREFIX EXE [ARGS...]
prefix=$1
shift
# The cross-built tests have no locale of their own: an English system, as they have
# always run.
export YAOHENG_WINE_LANG="${YAOHENG_WINE_LANG:-C.UTF-8}"
exec "$(dirname "$0")/wine-prefix.sh" run "$prefix" wine "$@"
