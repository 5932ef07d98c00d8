#!/bin/sh
# The page as a static site: the zip holds the page's files, each also compressed as .gz
# and .br, and the licences; unpacked and served by a plain static server (Python's
# http.server, which knows nothing of the page), it plays a run in Chromium.
NAME=web
. tests/release/common.sh

folder=yaoheng-$VERSION-web
unzip -Z1 "$web_file" >"$work/listed"
# The page's own files and the licences at least; every file beside its .gz and .br.
grep -v '\.\(gz\|br\)$' "$work/listed" >"$work/served"
for file in index.html index.js index.wasm LICENSES.txt; do
  check "the zip holds $file" grep -qx "$folder/$file" "$work/served"
done
check "the zip holds everything in one folder" sh -c "! grep -v '^$folder/[^/]' '$work/listed'"
check "the zip unpacks" unzip -q "$web_file" -d "$work/unpacked"
while IFS= read -r path; do
  check "$path.gz is $path" sh -c "gzip -dc '$work/unpacked/$path.gz' | cmp - '$work/unpacked/$path'"
  check "$path.br is $path" sh -c "brotli -dc '$work/unpacked/$path.br' | cmp - '$work/unpacked/$path'"
done <"$work/served"
site=$work/unpacked/$folder
while IFS='|' read -r description pattern; do
  check "the licences name $description" grep -qF "$pattern" "$site/LICENSES.txt"
done <<LICENCES
yaoheng's MIT licence|Permission is hereby granted, free of charge
SparkMD5's WTFPL|DO WHAT THE FUCK YOU WANT TO PUBLIC LICENSE
Emscripten's MIT or NCSA licence|University of Illinois/NCSA Open Source License
LICENCES

# Any free port; the server says which it took.
python3 -u -m http.server --bind 127.0.0.1 --directory "$site" 0 >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
port=
deadline=$(($(date +%s) + 60))
while [ -z "$port" ] && [ "$(date +%s)" -lt "$deadline" ]; do
  port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$work/server.log")
  [ -n "$port" ] || sleep 0.2
done
check "Python's static server serves the unpacked page" test -n "$port"
check "the served page plays a run for abc in Chromium" \
  node tests/release/web_run.js "http://127.0.0.1:$port/" "${CHROMIUM:-/usr/bin/chromium}" abc \
  "$work/run.png"
cp "$work/last-check.log" "$work/run-lines"
sed 's/^/    /' "$work/run-lines"
check "the run scores abc 7, as the other programs do" grep -qx '计算完成,你的人品是:7' "$work/run-lines"
kill "$server" 2>/dev/null
finish
