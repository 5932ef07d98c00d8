# Sourced by the reader sessions' page programs: serves YAOHENG_SITE on 127.0.0.1 for as
# long as the script runs, and sets `url` to its address.
node "$(dirname "${BASH_SOURCE[0]}")/../../tools/serve-web.js" "$YAOHENG_SITE" 0 >"$HOME/serve.log" 2>&1 &
server=$!
trap 'kill $server' EXIT
for _ in $(seq 200); do grep -q http "$HOME/serve.log" 2>/dev/null && break; sleep 0.05; done
url=$(grep -o 'http://[^ ]*' "$HOME/serve.log")
