#!/bin/sh
# Runs a Windows program under Wine on a private X server that lives as long as the run:
#   run-with-xvfb.sh PREFIX EXE [ARGS...]
# With YAOHENG_WINE_DPI set, a new prefix's display is set to that many DPI.
# (The prefix is made and locked by cmake/wine-prefix.sh.)
# Xvfb picks a free display number itself (-displayfd), so runs never collide.
set -u
prefix=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/yaoheng-xvfb.XXXXXX")

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb writes the display number once it accepts clients.
tries=0
while [ ! -s "$work/display" ]; do
  if ! kill -0 "$xvfb" 2>/dev/null || [ "$tries" -ge 300 ]; then
    echo "run-with-xvfb: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

# The prefix is locked, made on first use (with YAOHENG_WINE_DPI) and quiet again before
# the server goes: Wine's helper processes are connected to the display.
"$here/../../cmake/wine-prefix.sh" run "$prefix" wine "$@"
exit $?
