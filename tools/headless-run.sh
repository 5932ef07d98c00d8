#!/bin/sh
# Plays one run of the Linux program on a private X server, for a machine without a
# display: types NAME, clicks 计算, writes build/screenshots/run.png (the window only),
# prints its path and what the panel showed, line by line with each line's colour.
#
#   tools/headless-run.sh BUILD/src/platform/qt/yaoheng [NAME]
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 PROGRAM [NAME]" >&2
  exit 2
fi
program=$1
name=${2-abc}
root=$(cd "$(dirname "$0")/.." && pwd)
# The player is built in the same tree as the program, under tests/e2e.
build=$(cd "$(dirname "$program")/../../.." && pwd)
player=$build/tests/e2e/yaoheng_headless_run
for file in "$program" "$player"; do
  if [ ! -x "$file" ]; then
    echo "$0: $file is not built" >&2
    exit 1
  fi
done
mkdir -p "$root/build/screenshots"
exec "$player" "$program" "$name" "$root/build/screenshots/run.png"
