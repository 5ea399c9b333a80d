#!/usr/bin/env bash
# velmor on terminals of other sizes, in tmux: the sample program at 200 by
# 60 fills the window; a function of a long name shows whole; a resize in
# the middle of a run to 120 by 40 lays the screen out at once; behind the
# notice of a terminal too small keys do nothing; back at 80 by 25 the
# screen is the one an 80 by 25 run shows.
set -u
PANE=run
. "$(dirname "$0")/../testing/terminal_test.sh"
use_examples "$1" "$2"
long="report_$(printf 'x%.0s' $(seq 1 140))_total"
printf '%s\n' 'int main()' '{' "  $long();" '}' "int $long() { return 0; }" > long.c
wait_past long.c

double_line() { printf '═%.0s' $(seq 1 "$1"); }

# The screen of an 80 by 25 run, to compare with later.
start_examples
tm send-keys -t run Down Down
wait_row 4 "23         parse_line" || fail "80x25: Down: row 4 is '$(row 4)'"
small=$(tm capture-pane -p -e -t run)
tm send-keys -t run Up Up
wait_row 4 "13      main" || fail "80x25: Up: row 4 is '$(row 4)'"

# 200 by 60: the page takes rows 4 to 56, the foot the last three rows,
# the header and the lines the whole width.
tm resize-window -t run -x 200 -y 60
wait_row 57 "$(double_line 200)" || fail "200x60: separator: '$(row 57)'"
[ "$(row 58)" = ">" ] || fail "200x60: prompt row: '$(row 58)'"
[ "$(row 59)" = "Status:" ] || fail "200x60: status row: '$(row 59)'"
case "$(row 2)" in
  " File:calc.c"*"Call Level: 0/ 9 FUNCTION DEFN  S-") ;;
  *) fail "200x60: header: '$(row 2)'" ;;
esac
header=$(row 2)
[ "${#header}" -eq 200 ] || fail "200x60: the header is ${#header} columns wide"
[ "$(row 4)" = "13      main" ] || fail "200x60: row 4: '$(row 4)'"
[ -n "$(row 56)" ] || fail "200x60: row 56 unused"
tm send-keys -t run NPage
wait_row 4 "70                        peek_token" || fail "200x60: PgDn: row 4 is '$(row 4)'"

# A resize in the middle of the run: at once, the page on the same line.
tm resize-window -t run -x 120 -y 40
wait_row 37 "$(double_line 120)" || fail "120x40: separator: '$(row 37)'"
[ "$(row 4)" = "70                        peek_token" ] || fail "120x40: row 4: '$(row 4)'"
[ "$(row 39)" = "Status:" ] || fail "120x40: status row: '$(row 39)'"
tm send-keys -t run F2
wait_for "LOGICAL FILE" || fail "120x40: F2 did not show the Logical File"
case "$(row 2)" in
  " File:calc.c"*"Line number:   13    S-") ;;
  *) fail "120x40: Logical File header: '$(row 2)'" ;;
esac
tm send-keys -t run F2 F2 F2
wait_for "LOGICAL TREE" || fail "120x40: F2 did not come back to the Logical Tree"

# Too small: the notice, and keys that would end the run do nothing.
tm resize-window -t run -x 70 -y 20
wait_for "Please make it larger." || fail "70x20: no notice"
tm send-keys -t run Escape y
# (read behind the notice, before the terminal grows again)
wait_keys_read || fail "70x20: the keys were not read"
tm resize-window -t run -x 80 -y 25
wait_for "LOGICAL TREE" || fail "keys behind the notice acted: $(screen_text | tail -n 3)"
screen_text | grep -qF "Do you want to exit" && fail "the exit question was asked behind the notice"

# Back at 80 by 25 (and on the line it showed there), the screen is the
# first run's, colours and all.
tm send-keys -t run Home Down Down
wait_row 4 "23         parse_line" || fail "80x25 again: row 4 is '$(row 4)'"
# The rest of the screen and its colours may come after row 4: waited for
# whole, at most 10 s.
same=no
for _ in $(seq 1 200); do
  [ "$(tm capture-pane -p -e -t run)" = "$small" ] && { same=yes; break; }
  sleep 0.05
done
[ "$same" = yes ] || fail "80x25 again: not the screen of 80x25"

# A long name whole on a wide terminal.
tm respawn-pane -k -t run "TERM=screen $velmor long.c; sleep 60"
tm resize-window -t run -x 200 -y 60
wait_for "LOGICAL TREE" || fail "long.c: the viewer did not start"
wait_row 5 "3          $long" || fail "long.c: row 5: '$(row 5)'"

finish "velmor at other sizes in tmux"
