#!/usr/bin/env bash
# Printing under faults on a real terminal: a file size limit below a tree
# listing's size (ulimit -f), a source that has become a FIFO, and a print
# command that starts a process of its own and never ends, given up with
# Esc, and left by velmor ending on SIGTERM and on SIGKILL.
set -u
PANE=printfaults
. "$(dirname "$0")/../../testing/terminal_test.sh"
use_examples "$1" "$2"
sources=$EXAMPLE_SOURCES
# The data files first, without a terminal, so that the runs below only
# reload and write nothing but the listings.
"$velmor_path" $sources </dev/null >/dev/null 2>&1
[ -s calc.dtl ] || give_up "no data files"
# The print command: notes its own process and one it starts, takes the
# listing and waits for ever.
cat > printer.sh <<'END'
echo $$ > leader.pid
sleep 300 & echo $! > child.pid
cat > /dev/null
wait
END
children=()
trap 'for p in "${children[@]}"; do kill "$p" 2>/dev/null; done; cleanup' EXIT

# True once process $1 has ended (gone, or a zombie), at most 10 s.
ended() {
  for _ in $(seq 1 200); do
    [ -e "/proc/$1" ] || return 0
    sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | grep -q '^Z' && return 0
    sleep 0.05
  done
  return 1
}

# Prints lexer.c whole through printer.sh and waits until it runs.
start_print() {
  rm -f leader.pid child.pid
  tm send-keys -t "$PANE" 1 Enter
  wait_for "Enter starting line number to print" || fail "no line number question"
  tm send-keys -t "$PANE" Enter
  wait_for "Printing: press Esc to cancel" || fail "not printing: $(row 24)"
  for _ in $(seq 1 200); do [ -s child.pid ] && [ -s leader.pid ] && break; sleep 0.05; done
  leader=$(cat leader.pid) child=$(cat child.pid)
  children+=("$child" "$leader")
}

# Starts the viewer with the shell words $1 first (a limit), and opens the
# print menu.
start_viewer() {
  local run="$1 TERM=screen; export TERM; VELMOR_PRINTER='sh $work/printer.sh';"
  run+=" export VELMOR_PRINTER; $velmor $sources; echo \"status=\$?\"; sleep 60"
  run_in_pane "$run"
  wait_for "13      main" || give_up "the viewer did not start: $(screen_text | tail -n 5)"
  tm send-keys -t "$PANE" '*'
  wait_for "Enter selection number or ESC to exit menu:" || give_up "no print menu"
}

start_viewer "ulimit -f 1;"
# The Physical Tree's listing is larger than the file size limit: a message
# and the menu goes on.
tm send-keys -t "$PANE" 2 0 Enter
wait_for "Unable to create physical file" || fail "no listing failure: $(row 24)"
wait_for "Enter selection number or ESC" || fail "the menu did not go on"

# A source that has become a FIFO: refused at once.
rm parser.c && mkfifo parser.c
tm send-keys -t "$PANE" 2 Enter
wait_for "Open on file to be printed failed: not a regular file" ||
  fail "FIFO not refused: $(row 24)"
rm parser.c && cp "$examples/parser.c" .

# Esc while the command runs ends it and what it started.
start_print
tm send-keys -t "$PANE" Escape
wait_for "Enter selection number or ESC" || fail "no menu after Esc: $(row 23)"
ended "$leader" || fail "the print command outlived Esc"
ended "$child" || fail "the command's process outlived Esc"

# SIGTERM to velmor while printing: the command's group goes with it.
start_print
kill -TERM "$(pane_program)"
wait_for "status=143" || fail "velmor did not end on SIGTERM: $(screen_text | tail -n 2)"
ended "$leader" || fail "the print command outlived SIGTERM to velmor"
ended "$child" || fail "the command's process outlived SIGTERM to velmor"

# SIGKILL: the kernel ends the command itself (parser.c is new again: this
# run analyses anew, without a limit).
start_viewer ""
start_print
kill -KILL "$(pane_program)"
wait_for "status=137" || fail "velmor did not end on SIGKILL"
ended "$leader" || fail "the print command outlived SIGKILL of velmor"

finish "printing under faults in tmux"
