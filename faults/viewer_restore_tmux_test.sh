#!/usr/bin/env bash
# velmor gives the terminal back when it is ended while the viewer owns it:
# by a signal, by its terminal hanging up while SIGHUP is ignored, by
# SIGKILL while it prints (nothing may outlive it), and by a fatal stop of
# the viewer (the reloaded trees put
# main() on a line its source file no longer has). Afterwards the terminal
# settings (stty -g) are those from before, the alternate screen is left,
# and the exit status is the signal's.
set -u
PANE=viewer
. "$(dirname "$0")/../testing/terminal_test.sh"
use_examples "$1" "$2"
start_velmor() { start_recorded "$1" "$velmor $EXAMPLE_SOURCES"; }
gone="the viewer is still on the screen"

for sig in TERM HUP INT QUIT SEGV ABRT; do
  start_velmor "$sig"
  wait_for "LOGICAL TREE" || give_up "$sig: the viewer did not start"
  [ "$(alternate_on)" = 1 ] || fail "$sig: no alternate screen while running"
  pid=$(pane_program)
  [ -n "$pid" ] || { fail "$sig: no process"; continue; }
  kill -s "$sig" "$pid"
  check_restored "$sig" $((128 + $(kill -l "$sig"))) "LOGICAL TREE" "$gone"
done

# A terminal closed while SIGHUP is ignored (nohup-like launchers): the
# viewer sees its input gone and ends rather than waiting on it for ever;
# the data files stay for the next run.
start_recorded hangup "trap '' HUP; $velmor $EXAMPLE_SOURCES"
if wait_for "LOGICAL TREE" && pid=$(pane_program) && [ -n "$pid" ]; then
  tm kill-session -t "$PANE"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "hangup: velmor still runs"; kill -KILL "$pid"; }
  [ -f calc.dtp ] && [ -f calc.dtl ] || fail "hangup: the data files went"
else
  give_up "hangup: the viewer did not start"
fi

# Killed while printing: the print command ends with velmor and no
# listing is left behind, in the work folder or the temporary one.
mkdir -p "$work/tmp"
start_recorded printkill "TMPDIR=$work/tmp VELMOR_PRINTER='sleep 600' $velmor $EXAMPLE_SOURCES"
if wait_for "LOGICAL TREE" && pid=$(pane_program) && [ -n "$pid" ]; then
  tm send-keys -t "$PANE" '*'
  wait_for "Enter selection number" || fail "printkill: no print menu"
  tm send-keys -t "$PANE" 20 Enter
  wait_for "Esc to cancel" || fail "printkill: no word of Esc while printing"
  printer=$(pgrep -P "$pid" | head -n 1)
  [ -n "$printer" ] || fail "printkill: no print command"
  kill -KILL "$pid"
  for _ in $(seq 1 100); do kill -0 "$printer" 2>/dev/null || break; sleep 0.1; done
  if [ -n "$printer" ] && kill -0 "$printer" 2>/dev/null; then
    fail "printkill: the print command outlived velmor"
    kill -KILL "$printer"
  fi
  [ -z "$(ls -A "$work/tmp")" ] || fail "printkill: left in TMPDIR: $(ls -A "$work/tmp")"
  ls ./*.chp ./*.chl >/dev/null 2>&1 && fail "printkill: listing files left"
else
  give_up "printkill: the viewer did not start"
fi

# The stored trees now hold main() on a line beyond the end of calc.c. The
# data files are brought to the original layout (every record's spare bytes
# zero: no facts of the sources stored, so dates alone decide) and dated
# after calc.c's change, so they are reloaded.
[ -f calc.dtp ] && [ -f calc.dtl ] || fail "no data files from the runs before"
perl -e 'for my $f (@ARGV) {
  open(my $in, "<:raw", $f) or die; local $/; my $d = <$in>; close $in;
  my $p = 2 + 40 * unpack("v", $d);
  while ($p + 2 <= length $d) {
    $p += 2 + unpack("v", substr($d, $p, 2)) + 1;
    substr($d, $p + 10, 12) = "\0" x 12;
    $p += 22;
  }
  open(my $out, ">:raw", $f) or die; print $out $d; close $out;
}' calc.dtp calc.dtl || fail "fatal: the data files could not be rewritten"
main_line=$(grep -n '^int main' calc.c | cut -d: -f1)
head -n $((main_line - 1)) calc.c > calc.short && mv calc.short calc.c
wait_past calc.c
touch calc.dtp calc.dtl
start_velmor fatal
wait_for "status=" || fail "fatal: no end: $(screen_text | tail -n 3)"
screen_text | grep -qF "main() not found in source listing" ||
  fail "fatal: no message: $(screen_text | tail -n 3)"
check_restored fatal "$(screen_text | sed -n 's/^status=//p' | tail -n 1)" "LOGICAL TREE" "$gone"

finish "velmor gives the terminal back"
