#!/usr/bin/env bash
# velmor gives the terminal back when it is ended while the viewer owns it:
# by a signal, and by a fatal stop of the viewer (the reloaded trees put
# main() on a line its source file no longer has). Afterwards the terminal
# settings (stty -g) are those from before, the alternate screen is left,
# and the exit status is the signal's.
set -u
velmor=$(realpath "$1")
examples=$(realpath "$2")
PANE=viewer
. "$(dirname "$0")/../scripts/terminal_test.sh"

cp "$examples"/*.c "$examples"/*.h "$work"/
touch -d '2 hours ago' "$work"/*.c
cd "$work" || exit 1
sources="calc.c lexer.c parser.c report.c"

alternate_on() { tm display-message -p -t "$PANE" '#{alternate_on}'; }

start_velmor() {
  local tag="$1"
  local run="ulimit -c 0; TERM=screen; export TERM; stty -g > $tag.before;"
  run+=" $velmor $sources; s=\$?; stty -g > $tag.after; echo \"status=\$s\"; sleep 60"
  if tm has-session -t "$PANE" 2>/dev/null; then
    tm respawn-pane -k -t "$PANE" "$run"
  else
    start_pane "$run"
  fi
}

check_restored() {
  local tag="$1" status="$2"
  wait_for "status=$status" || { fail "$tag: status: $(screen_text | tail -n 2)"; return; }
  cmp -s "$tag.before" "$tag.after" ||
    fail "$tag: stty $(cat "$tag.after") instead of $(cat "$tag.before")"
  [ "$(alternate_on)" = 0 ] || fail "$tag: alternate screen still on"
  screen_text | grep -qF "LOGICAL TREE" && fail "$tag: the viewer is still on the screen"
}

for sig in TERM HUP INT QUIT SEGV ABRT; do
  start_velmor "$sig"
  wait_for "LOGICAL TREE" || { fail "$sig: the viewer did not start"; continue; }
  [ "$(alternate_on)" = 1 ] || fail "$sig: no alternate screen while running"
  pid=$(pgrep -P "$(tm display-message -p -t "$PANE" '#{pane_pid}')" | head -n 1)
  [ -n "$pid" ] || { fail "$sig: no process"; continue; }
  kill -s "$sig" "$pid"
  check_restored "$sig" $((128 + $(kill -l "$sig")))
done

# The stored trees now hold main() on a line beyond the end of calc.c; the
# file is made older than the data files, so they are reloaded.
[ -f calc.dtp ] && [ -f calc.dtl ] || fail "no data files from the runs before"
main_line=$(grep -n '^int main' calc.c | cut -d: -f1)
head -n $((main_line - 1)) calc.c > calc.short && mv calc.short calc.c
touch -d '2 hours ago' calc.c
start_velmor fatal
wait_for "status=" || fail "fatal: no end: $(screen_text | tail -n 3)"
screen_text | grep -qF "main() not found in source listing" ||
  fail "fatal: no message: $(screen_text | tail -n 3)"
check_restored fatal "$(screen_text | sed -n 's/^status=//p' | tail -n 1)"

finish "velmor gives the terminal back"
