#!/bin/sh
# Runs a Windows program under Wine in the given private prefix: wine-run.sh PREFIX EXE [ARGS...]
prefix=$1
shift
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
