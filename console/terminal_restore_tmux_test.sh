#!/usr/bin/env bash
# The terminal comes back on every way the program can be ended by a
# signal: the demo program runs inside tmux at 80 by 25, is sent the
# signal, and afterwards the terminal settings (stty -g) are those from
# before it started, the alternate screen is left and the exit status is
# the signal's.
set -u
demo=$(realpath "$1")
PANE=restore
. "$(dirname "$0")/../scripts/terminal_test.sh"

alternate_on() { tm display-message -p -t "$PANE" '#{alternate_on}'; }

# Starts the demo through a shell that records the settings before and
# after it and then its status; no core files.
start_demo() {
  local tag="$1"
  local run="ulimit -c 0; TERM=screen; export TERM; stty -g > $work/$tag.before;"
  run+=" $demo $work/$tag.log; s=\$?; stty -g > $work/$tag.after; echo \"status=\$s\"; sleep 60"
  if tm has-session -t "$PANE" 2>/dev/null; then
    tm respawn-pane -k -t "$PANE" "$run"
  else
    start_pane "$run"
  fi
}

check_restored() {
  local tag="$1" status="$2"
  wait_for "status=$status" || { fail "$tag: status: $(screen_text | tail -n 2)"; return; }
  cmp -s "$work/$tag.before" "$work/$tag.after" ||
    fail "$tag: stty $(cat "$work/$tag.after") instead of $(cat "$work/$tag.before")"
  [ "$(alternate_on)" = 0 ] || fail "$tag: alternate screen still on"
  screen_text | grep -qF "PAGE 0" && fail "$tag: pages still on the screen"
}

for sig in TERM HUP INT QUIT ABRT SEGV BUS FPE ILL USR1 USR2 ALRM PIPE; do
  start_demo "$sig"
  wait_for "PAGE 0" || { fail "$sig: the demo did not start"; continue; }
  [ "$(alternate_on)" = 1 ] || fail "$sig: no alternate screen while running"
  pid=$(pgrep -P "$(tm display-message -p -t "$PANE" '#{pane_pid}')" | head -n 1)
  [ -n "$pid" ] || { fail "$sig: no process"; continue; }
  kill -s "$sig" "$pid"
  check_restored "$sig" $((128 + $(kill -l "$sig")))
done

# A real fault inside the program, not a signal sent from outside.
start_demo crash
wait_for "PAGE 0" || fail "crash: the demo did not start"
tm send-keys -t "$PANE" '!'
check_restored crash $((128 + $(kill -l SEGV)))

finish "terminal restore in tmux"
