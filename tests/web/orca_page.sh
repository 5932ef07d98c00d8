#!/bin/bash
# Orca as the reader of the page in a browser (run by tests/a11y/reader-session.sh with
# page_in_chromium.sh or page_in_firefox.sh as the program): "abc" typed, Tab to the
# button, space, then Escape once the run has ended. Each line of the run must be spoken
# once and in order (the score 7 shows the typed name reached the box), and the end
# screen's lines once each.
#
# Orca runs under a name of its own, as the desktop program's reader test starts it, so
# that neither it nor another Orca of the same user refuses the other.
#
#   orca_page.sh [chromium|firefox]
#
# Firefox, without a window manager, answers the keyboard given to its window with a
# deactivation and an activation a moment later; on that activation Orca leaves focus mode
# and presents the window again, so keys typed before it lands are taken as Orca's
# commands. page_in_firefox.sh therefore opens a page that goes on to the page only at a
# Control key, sent here once Orca has seen that activation; the box then counts once Orca
# presents it after that activation.
set -u
browser=${1:-chromium}
transcript="$HOME/orca.debug"

said() { grep -o "SPEECH OUTPUT: '[^']*" "$transcript" 2>/dev/null | sed "s/^SPEECH OUTPUT: '//"; }
# Waits up to 30 seconds for a spoken text (its start).
await_speech() {
  local end=$((SECONDS + 30))
  until said | grep -q -F -- "$1"; do
    if ((SECONDS >= end)); then
      echo "orca_page: Orca did not say: $1" >&2
      said >&2
      return 1
    fi
    sleep 0.05
  done
}

. "$(dirname "$0")/../a11y/start_orca.sh"
await_speech "Screen reader on" || exit 1

# No window manager: give the window the keyboard, once it is there, and a key (Shift,
# which does nothing on the page): Chromium reports its window active to Orca only once
# input arrives. Again every 10 seconds until Orca presents the name box (in Firefox: after
# the activation that the key brought).
sent_at=0 opened=0
in_box() {
  if [ "$browser" = firefox ]; then
    ((opened)) || return 1
    tail -n "+$sent_at" "$transcript" 2>/dev/null | awk '
      /OBJECT EVENT: window:activate/ { active = 1; ready = 0 }
      active && /SPEECH OUTPUT: .名称/ { ready = 1 }
      END { exit !ready }'
  else
    said | grep -q "^名称"
  fi
}
end=$((SECONDS + 90)) next=0
until in_box; do
  if ((SECONDS >= end)); then
    echo "orca_page: Orca never presented the name box" >&2
    said >&2
    exit 1
  fi
  if ((SECONDS >= next)); then
    window=$(xdotool search --onlyvisible --name '曜衡匣' 2>/dev/null | head -n1)
    if [ -n "$window" ]; then
      sent_at=$(($(wc -l <"$transcript") + 1))
      xdotool windowfocus "$window" 2>/dev/null
      xdotool key shift
      next=$((SECONDS + 10))
    fi
  fi
  # Firefox's window is active: Control opens the page (page_in_firefox.sh).
  if [ "$browser" = firefox ] && ((sent_at > 0 && !opened)) &&
    tail -n "+$sent_at" "$transcript" | grep -q "OBJECT EVENT: window:activate"; then
    xdotool key ctrl
    opened=1
  fi
  sleep 0.2
done
await_speech "Focus mode" || exit 1
xdotool type --delay 50 abc
xdotool key Tab
await_speech "计算 push button" || exit 1
xdotool key space
await_speech "评论:" || exit 1
xdotool key Escape
await_speech "退出状态" || exit 1
# Anything said twice comes within a moment.
sleep 1

echo "What Orca said:"
said
mapfile -t run < <(said | grep -E '^(正在计算你的人品|计算完成|正在准备对你进行评论|评论:)')
shape=$(printf '%s\n' "${run[@]}" | sed -E 's/^(计算完成,你的人品是:).*/\1/; s/^(评论:).*/\1/' | tr '\n' '|')
expected='正在计算你的人品....|计算完成,你的人品是:|正在准备对你进行评论|评论:|'
if [ "$shape" != "$expected" ]; then
  echo "orca_page: the lines, once each and in order, should be: $expected" >&2
  echo "orca_page: Orca said: $shape" >&2
  exit 1
fi
if ! printf '%s\n' "${run[@]}" | grep -qx '计算完成,你的人品是:7'; then
  echo "orca_page: the score of abc is 7" >&2
  exit 1
fi
# The end screen, once: its two lines (spoken as one or apart) each once.
for line in '曜衡匣 已结束' '退出状态：0'; do
  count=$(said | grep -c -F -- "$line")
  if [ "$count" != 1 ]; then
    echo "orca_page: Orca said \"$line\" $count times" >&2
    exit 1
  fi
done
