# Shared by the release tests: where things are, how a check fails, Wine's settings.
# Sourced with NAME set to the test's name; the tests run from the repository's root.
set -eu
root=$(pwd)
dist=${DIST:-$root/dist}
player=${PLAYER:-$root/build/linux/tests/e2e/yaoheng_headless_run}
work=$root/build/dist-test/$NAME
# VERSION and the other release values, as the release was made from them.
. "${DIST_RELEASE_ENV:-$root/build/linux-release/packaging/release.env}"
zip_file=$dist/yaoheng-$VERSION-windows-x64.zip
setup_file=$dist/yaoheng-$VERSION-windows-x64-setup.exe
deb_file=$dist/yaoheng_${VERSION}_amd64.deb
web_file=$dist/yaoheng-$VERSION-web.zip

failures=0
say() { printf '%s: %s\n' "$NAME" "$*"; }
fail() {
  say "FAILED: $*"
  failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: runs the command quietly and says what failed.
check() {
  description=$1
  shift
  if "$@" >"$work/last-check.log" 2>&1; then
    say "ok: $description"
  else
    fail "$description"
    sed 's/^/    /' "$work/last-check.log"
  fi
}
finish() {
  if [ "$failures" -ne 0 ]; then
    say "$failures check(s) failed"
    exit 1
  fi
  say "passed"
}

# use_wine_prefix PREFIX: locks the prefix for the rest of the test (the player it
# starts is handed the lock) and takes the Wine environment every user of a prefix gets:
# a Chinese system, from the Linux tree's own copy of the locale.
wine_prefix=$root/cmake/wine-prefix.sh
locales=${LOCALES:-$root/build/linux/tests/locales}
use_wine_prefix() {
  if [ ! -d "$locales/zh_CN.UTF-8" ]; then
    echo "$NAME: no zh_CN.UTF-8 locale in $locales (configure the linux tree)" >&2
    exit 1
  fi
  export YAOHENG_WINE_LOCALES="$locales"
  exec 8>>"$1.lock"
  flock -x 8
  export YAOHENG_WINE_LOCK_FD=8
  "$wine_prefix" env "$1" >"$work/wine.env"
  while IFS= read -r entry; do
    export "$entry"
  done <"$work/wine.env"
}

# A fresh prefix, made as every other user of a prefix makes one (the lock is held).
start_wine_prefix() {
  "$wine_prefix" make "$WINEPREFIX"
}

# carries_icon FILE: every image of the program's .ico is among FILE's bytes (a
# resource stores an icon's images as they are); names the ones missing.
carries_icon() {
  python3 - "$root/assets/icon/yaoheng.ico" "$1" <<'PY'
import struct, sys
icon = open(sys.argv[1], "rb").read()
data = open(sys.argv[2], "rb").read()
count = struct.unpack_from("<H", icon, 4)[0]
missing = []
for entry in range(count):
    width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", icon, 6 + 16 * entry)
    if icon[offset:offset + size] not in data:
        missing.append(f"{width or 256}x{height or 256}")
if missing or count < 2:
    sys.exit(f"{count} images in the icon; missing: {' '.join(missing)}")
PY
}

# play_run [--wine PREFIX] PROGRAM NAME: one run under a private Xvfb; the player
# fails unless the panel shows the run's lines in their colours.
play_run() {
  "$player" "$@" "$work/run.png"
}

rm -rf "$work"
mkdir -p "$work"
