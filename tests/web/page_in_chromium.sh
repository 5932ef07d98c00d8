#!/bin/bash
# The program of a reader session (tests/a11y/reader-session.sh) for the page: serves
# YAOHENG_SITE on 127.0.0.1 and shows it in YAOHENG_CHROMIUM as an app window, with its
# accessibility tree on.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/serve_site.sh"
# No offer to translate the Chinese page: Chromium shows it as an alert of its own, which
# Orca reads out and which can take the keyboard from the page before the name box is
# presented. This Chromium ignores the old `--disable-features=Translate`; the profile's
# setting holds.
mkdir -p "$HOME/chromium/Default"
echo '{"translate": {"enabled": false}}' >"$HOME/chromium/Default/Preferences"
flags=(--force-renderer-accessibility --user-data-dir="$HOME/chromium" --no-first-run
       --no-default-browser-check --disable-gpu
       --window-size=800,600 --window-position=0,0)
# Chromium's sandbox cannot start as root.
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
"$YAOHENG_CHROMIUM" "${flags[@]}" --app="$url"
