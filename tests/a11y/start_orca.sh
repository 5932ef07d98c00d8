# Sourced by the reader tests: starts Debian's Orca under a process name of its own
# (orca-own-name.py) with its debug transcript in $transcript, and ends it when the test
# does. Orca writes its transcript through a block buffer unless the file is a terminal:
# `script` gives it one and copies each line to the transcript as it comes.
script -qfec "/usr/bin/python3 '$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/orca-own-name.py' --debug-file /dev/tty" \
  "$transcript" </dev/null >/dev/null 2>&1 &
orca_pid=$!
# Orca may take its time to end on a plain kill: a few seconds, then for good.
stop_orca() {
  kill "$orca_pid" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$orca_pid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$orca_pid" 2>/dev/null
}
trap stop_orca EXIT
