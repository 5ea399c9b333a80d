#!/usr/bin/env bash
# The terminal comes back on every way the program can be ended by a
# signal: the demo program runs inside tmux at 80 by 25, is sent the
# signal, and afterwards the terminal settings (stty -g) are those from
# before it started, the alternate screen is left and the exit status is
# the signal's.
set -u
# The demo's path, and the same as a word of the commands the pane's shell
# runs (quoted: the build may lie under a folder with a blank).
demo_path=$(realpath "$1")
demo=$(printf '%q' "$demo_path")
PANE=restore
. "$(dirname "$0")/../testing/terminal_test.sh"

# Starts the demo, its log kept in the scratch directory.
start_demo() { start_recorded "$1" "$demo $work/$1.log"; }

for sig in TERM HUP INT QUIT ABRT SEGV BUS FPE ILL USR1 USR2 ALRM PIPE; do
  start_demo "$sig"
  wait_for "PAGE 0" || give_up "$sig: the demo did not start"
  [ "$(alternate_on)" = 1 ] || fail "$sig: no alternate screen while running"
  pid=$(pane_program)
  [ -n "$pid" ] || { fail "$sig: no process"; continue; }
  kill -s "$sig" "$pid"
  check_restored "$sig" $((128 + $(kill -l "$sig"))) "PAGE 0" "pages still on the screen"
done

# A real fault inside the program, not a signal sent from outside.
start_demo crash
wait_for "PAGE 0" || give_up "crash: the demo did not start"
tm send-keys -t "$PANE" '!'
check_restored crash $((128 + $(kill -l SEGV))) "PAGE 0" "pages still on the screen"

finish "terminal restore in tmux"
