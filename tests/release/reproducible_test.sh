#!/bin/sh
# Two builds of the same commit give the same bytes: the release is made again in fresh
# build trees at other paths (only the program is built there) and its checksums are
# compared with those of dist/.
NAME=reproducible
. tests/release/common.sh

check "the release builds again in fresh trees" \
  env DIST_LINUX_BUILD="$work/linux" DIST_WINDOWS_BUILD="$work/windows" DIST_WEB_BUILD="$work/web" \
  tools/make-dist.sh "$work/out"
check "both builds give the same checksums" diff "$dist/SHA256SUMS" "$work/out/SHA256SUMS"
# The trees are only needed for the comparison.
rm -rf "$work/linux" "$work/windows" "$work/web"
finish
