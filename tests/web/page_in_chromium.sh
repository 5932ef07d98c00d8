#!/bin/bash
# The program of a reader session (tests/a11y/reader-session.sh) for the page: serves
# YAOHENG_SITE on 127.0.0.1 and shows it in YAOHENG_CHROMIUM as an app window, with its
# accessibility tree on.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/serve_site.sh"
flags=(--force-renderer-accessibility --user-data-dir="$HOME/chromium" --no-first-run
       --no-default-browser-check --disable-gpu --disable-features=Translate
       --window-size=800,600 --window-position=0,0)
# Chromium's sandbox cannot start as root.
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
"$YAOHENG_CHROMIUM" "${flags[@]}" --app="$url"
