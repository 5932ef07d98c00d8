#!/bin/bash
# Orca itself as the reader: it is started with a transcript (no audio needed), the
# window gets the keyboard, a name is typed, Tab goes to the button and the space bar
# presses it, as a blind user would. The transcript must then hold the run's score line
# and its comment, spoken while the focus stays on the button.
#
#   orca_client.sh EXPECTED_LINES_TOOL NAME
set -u
tool=$1 name=$2
transcript="$HOME/orca.debug"

# Waits up to 30 seconds for a spoken text.
await_speech() {
  local end=$((SECONDS + 30))
  until grep -F "SPEECH OUTPUT: '$1" "$transcript" >/dev/null 2>&1; do
    if ((SECONDS >= end)); then
      echo "orca_client: Orca did not say: $1" >&2
      grep "SPEECH OUTPUT" "$transcript" >&2
      return 1
    fi
    sleep 0.05
  done
}

. "$(dirname "$0")/start_orca.sh"
await_speech "Screen reader on" || exit 1
# The stock Orca refuses to start beside any process of the user named orca, and would
# make one refuse: nothing this reader runs may bear that name.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    cat "/proc/$child/comm" 2>/dev/null
    descendants "$child"
  done
}
names=" $(descendants "$orca_pid" | sort -u | tr '\n' ' ')"
if [[ $names == *" orca "* || $names != *" yaoheng-orca "* ]]; then
  echo "orca_client: the reader runs as:$names" >&2
  exit 1
fi

# No window manager: give the window the keyboard directly, again until Orca has seen the
# window become active (it may be mapped only after it is first found).
end=$((SECONDS + 30))
until grep -F "SPEECH OUTPUT: '曜衡匣 frame" "$transcript" >/dev/null 2>&1; do
  if ((SECONDS >= end)); then
    echo "orca_client: Orca never presented the window" >&2
    grep "SPEECH OUTPUT" "$transcript" >&2
    exit 1
  fi
  window=$(xdotool search --onlyvisible --name '^曜衡匣$' 2>/dev/null | head -n1)
  [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null
  sleep 0.2
done
xdotool type --delay 20 "$name"
xdotool key Tab
await_speech "计算 push button" || exit 1
xdotool key space

mapfile -t lines < <("$tool" "$name")
score="" comment=""
for line in "${lines[@]}"; do
  case $line in
    计算完成*) score=$line ;;
    评论:*) comment=$line ;;
  esac
done
await_speech "notification $score" || exit 1
await_speech "notification $comment" || exit 1
echo "What Orca said:"
grep -o "SPEECH OUTPUT: .*" "$transcript" | tr -d "\r"
