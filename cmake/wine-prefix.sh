#!/bin/sh
# The one way to make and use a private Wine prefix: the cross-built tests, the Win32
# window checks, the end-to-end harness, the release tests and the bench all go through
# here.
#
#   wine-prefix.sh env PREFIX              the environment of every Wine process started
#                                          in the prefix, as NAME=VALUE lines
#   wine-prefix.sh make PREFIX             locks the prefix and makes it unless it is made
#   wine-prefix.sh run PREFIX COMMAND...   locks it, makes it, runs COMMAND in it, waits
#                                          for the prefix's processes to end, unlocks it
#   wine-prefix.sh layout COMMAND...       runs COMMAND, which starts Wine itself, as
#                                          every Wine process must start (below)
#
# The lock is PREFIX.lock (flock, exclusive), held by everything that starts Wine in the
# prefix: its wineserver and virtual desktop are shared by all its processes, and two
# first starts at once find the server half made. A caller that already holds the lock
# (and keeps it across several commands) names its descriptor in YAOHENG_WINE_LOCK_FD;
# its children inherit that descriptor, and the lock of an open file is granted again
# to whoever shares it.
#
# A made prefix runs every program in a virtual desktop of the screen's size, where
# Wine draws the frames itself and waits for no window manager; started so, rather than
# through `explorer /desktop`, `wine PROGRAM` hands back the program's own exit status.
# With YAOHENG_WINE_DPI the display is set to that many DPI (Wine's LogPixels, as a user
# sets the scale); YAOHENG_WINE_LANG and YAOHENG_WINE_LOCALES give the language Wine
# runs in and where its locale is. PREFIX/.yaoheng-prefix, written last, records what the prefix was made
# with: a prefix without it is half made (a set-up that was cut off) and is made again
# from nothing, as is one made with other settings.
set -u

usage() {
  echo "usage: wine-prefix.sh env|make PREFIX, wine-prefix.sh run PREFIX COMMAND...," \
    "or wine-prefix.sh layout COMMAND..." >&2
  exit 2
}

# What every Wine process of a prefix is started under: the address layout fixed, for it
# and every process it starts. Debian's Wine has no preloader to reserve the addresses
# Windows programs need before the loader's own heap lands: placed at random (anywhere in
# a gigabyte above the loader at 0x7d000000), that heap covers the page of the shared
# user data at 0x7ffe0000 in about one start in 2 000, which then dies ("failed to map
# the shared user data: c0000018"). Without randomisation the heap starts just past the
# loader, far below that page. The harness starts its Wine processes the same way
# (`WineCommand`).
fixed_layout="setarch --addr-no-randomize"

if [ "${1:-}" = layout ]; then
  [ $# -ge 2 ] || usage
  shift
  exec $fixed_layout "$@"
fi
[ $# -ge 2 ] || usage
mode=$1
prefix=$2
shift 2
case $prefix in
  /*) ;;
  *) prefix=$(pwd)/$prefix ;;
esac
dpi=${YAOHENG_WINE_DPI:-96}
# The language Wine runs in (a LANG value); the cross-built tests and the window checks,
# which have no locale of their own, run as an English system in C.UTF-8.
lang=${YAOHENG_WINE_LANG:-zh_CN.UTF-8}
desktop=yaoheng
screen=1024x768

# Everything Wine is started with, in one place.
environment() {
  echo "WINEPREFIX=$prefix"
  echo "WINEDEBUG=-all"
  # No installer dialogs for .NET or HTML support in a fresh prefix, and no menu
  # builder, which would copy shortcuts into the host's own menus.
  echo "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine takes the ANSI code page (936 for zh_CN) and the fonts from the language, read
  # from the locale in YAOHENG_WINE_LOCALES (the tree's own copy: without the locale,
  # Wine runs as an English system whatever LANG says). LC_ALL too: one inherited from
  # the caller would overrule LANG.
  echo "LANG=$lang"
  echo "LC_ALL=$lang"
  if [ -n "${YAOHENG_WINE_LOCALES:-}" ]; then
    echo "LOCPATH=$YAOHENG_WINE_LOCALES"
  fi
}

use_environment() {
  environment >"$prefix.env.$$"
  while IFS= read -r entry; do
    export "$entry"
  done <"$prefix.env.$$"
  rm -f "$prefix.env.$$"
}

say() { echo "wine-prefix: $*" >&2; }

# How a command ended, from its status as the shell gives it.
ended() {
  if [ "$1" -gt 128 ]; then
    echo "killed by signal $(($1 - 128)) ($(kill -l "$1" 2>/dev/null || echo unknown))"
  else
    echo "exit status $1"
  fi
}

lock() {
  if [ -n "${YAOHENG_WINE_LOCK_FD:-}" ]; then
    fd=$YAOHENG_WINE_LOCK_FD
    # The descriptor must be this prefix's lock file, or the caller locked another one.
    if [ "$(stat -L -c %d:%i "/proc/self/fd/$fd" 2>/dev/null)" != \
      "$(stat -c %d:%i "$prefix.lock" 2>/dev/null)" ]; then
      say "descriptor $fd (YAOHENG_WINE_LOCK_FD) is not $prefix.lock"
      exit 1
    fi
  else
    fd=9
    mkdir -p "$(dirname "$prefix")"
    exec 9>>"$prefix.lock"
  fi
  if ! flock -x "$fd"; then
    say "cannot lock $prefix.lock"
    exit 1
  fi
}

# step DESCRIPTION COMMAND...: one set-up step with Wine's error channel on and no
# display; on failure says how it ended and what Wine said.
step() {
  description=$1
  shift
  eval "WINEDEBUG=fixme-all,err+all $fixed_layout \"\$@\" </dev/null >\"\$setup_log\" 2>&1 $fd>&-"
  status=$?
  cat "$setup_log" >>"$prefix.setup.log"
  if [ "$status" -ne 0 ]; then
    say "$description failed in $prefix: $(ended "$status"); Wine said:"
    sed 's/^/    /' "$setup_log" >&2
    [ -s "$setup_log" ] || echo "    (nothing)" >&2
    exit 1
  fi
}

make_prefix() {
  settings="desktop=$desktop,$screen dpi=$dpi lang=$lang"
  marker=$prefix/.yaoheng-prefix
  if [ -f "$marker" ] && [ "$(cat "$marker")" = "$settings" ]; then
    return 0
  fi
  use_environment
  # Whatever is left of an earlier prefix at this path goes first, its server too: a
  # server still running for a removed directory would serve the new one.
  if [ -d "$prefix" ]; then
    eval "wineserver -k >/dev/null 2>&1 $fd>&-"
    eval "wineserver -w >/dev/null 2>&1 $fd>&-"
    rm -rf "$prefix"
  fi
  mkdir -p "$prefix"
  setup_log=$prefix.setup.log.$$
  : >"$prefix.setup.log"
  (
    unset DISPLAY WAYLAND_DISPLAY
    step "wineboot --init" wineboot --init
    step "setting the virtual desktop" \
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d "$desktop" /f
    step "setting the virtual desktop's size" \
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "$desktop" /d "$screen" /f
    if [ "$dpi" != 96 ]; then
      # Read when the next wineserver starts.
      step "setting $dpi DPI" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
        /t REG_DWORD /d "$dpi" /f
    fi
    step "ending the set-up's wineserver" wineserver --wait
    # Wine draws its title bar's close box in Marlett, one of its own fonts (Debian's
    # fonts-wine), which this Wine does not find where that package puts it: without it
    # the box shows the letter "r". A font in the prefix's Fonts folder is found.
    step "copying Marlett into the prefix" \
      cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/marlett.ttf"
  ) || {
    rm -f "$setup_log"
    exit 1
  }
  rm -f "$setup_log"
  echo "$settings" >"$marker"
}

case $mode in
  env)
    [ $# -eq 0 ] || usage
    environment
    ;;
  make)
    [ $# -eq 0 ] || usage
    lock
    make_prefix
    ;;
  run)
    [ $# -ge 1 ] || usage
    lock
    make_prefix
    use_environment
    eval "$fixed_layout \"\$@\" $fd>&-"
    status=$?
    # The prefix's helper processes may be connected to a display that ends with the
    # caller: they end first, and the next user finds the prefix quiet.
    eval "wineserver -w $fd>&-"
    exit "$status"
    ;;
  *) usage ;;
esac
