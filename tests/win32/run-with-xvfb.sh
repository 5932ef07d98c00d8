#!/bin/sh
# Runs a Windows program under Wine on a private X server that lives as long as the run:
#   run-with-xvfb.sh PREFIX EXE [ARGS...]
# With YAOHENG_WINE_DPI set, a new prefix's display is set to that many DPI.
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

run="$here/../../cmake/wine-run.sh"
# Once per prefix: every program runs in a virtual desktop of the display's size, where
# Wine draws the frames itself and waits for no window manager.
if [ ! -e "$prefix/.virtual-desktop" ]; then
  cat >"$work/desktop.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"
REG
  if [ -n "${YAOHENG_WINE_DPI:-}" ]; then
    printf '\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' \
      "$YAOHENG_WINE_DPI" >>"$work/desktop.reg"
  fi
  "$run" "$prefix" regedit /S "Z:$work/desktop.reg" && touch "$prefix/.virtual-desktop"
  # The desktop made for regedit is not virtual; the next run must start a new one.
  WINEPREFIX=$prefix wineserver -w
fi

"$run" "$prefix" "$@"
status=$?
# Wine's helper processes of this prefix are connected to the display: let them end
# before the server goes.
WINEPREFIX=$prefix wineserver -w
exit "$status"
