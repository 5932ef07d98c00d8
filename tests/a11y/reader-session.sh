#!/bin/bash
# Runs a screen reader's client against the Linux program in a session of its own: a
# private X server, a private D-Bus session bus with the accessibility bus on it, and a
# home, runtime and settings that touch nothing outside WORK.
#
#   reader-session.sh WORK PROGRAM CLIENT [ARGS...]
#
# The client runs once the program is on the accessibility bus's display; its exit status
# is the test's. Everything started here ends with it.
set -u
# The private home and runtime come first, before the session's bus: what the bus starts
# on demand (an accessibility bus launcher, if asked before ours has its name) inherits
# the bus's environment, and in the caller's it would share ~/.cache/at-spi/bus with
# every other session started so.
if [ -z "${YAOHENG_IN_READER_SESSION:-}" ]; then
  work=$1
  rm -rf "$work" && mkdir -p "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
  export XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0
  unset WAYLAND_DISPLAY
  export YAOHENG_IN_READER_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
work=$1 program=$2
shift 2

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null
  done
}
trap cleanup EXIT

# Waits up to 30 seconds for a command to succeed.
await() {
  local end=$((SECONDS + 30))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= end)); then
      echo "reader-session: timed out waiting for: $*" >&2
      return 1
    fi
    sleep 0.05
  done
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
await test -s "$work/display" || exit 1
export DISPLAY=":$(head -n1 "$work/display")"

/usr/libexec/at-spi-bus-launcher --launch-immediately 2>"$work/bus.log" &
pids+=($!)
# Asked without starting anything: a call to the launcher's name before it has taken it
# would make the bus start a second launcher.
launcher_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}
await launcher_up || exit 1

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.log" 2>&1 &
pids+=($!)
"$@"
