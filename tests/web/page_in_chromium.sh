#!/bin/bash
# The program of a reader session (tests/a11y/reader-session.sh) for the page: serves
# YAOHENG_SITE on 127.0.0.1 and shows it in YAOHENG_CHROMIUM as an app window, with its
# accessibility tree on.
set -u
here=$(cd "$(dirname "$0")" && pwd)
node "$here/../../tools/serve-web.js" "$YAOHENG_SITE" 0 >"$HOME/serve.log" 2>&1 &
server=$!
trap 'kill $server' EXIT
for _ in $(seq 200); do grep -q http "$HOME/serve.log" 2>/dev/null && break; sleep 0.05; done
url=$(grep -o 'http://[^ ]*' "$HOME/serve.log")
flags=(--force-renderer-accessibility --user-data-dir="$HOME/chromium" --no-first-run
       --no-default-browser-check --disable-gpu --disable-features=Translate
       --window-size=800,600 --window-position=0,0)
# Chromium's sandbox cannot start as root.
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
"$YAOHENG_CHROMIUM" "${flags[@]}" --app="$url"
