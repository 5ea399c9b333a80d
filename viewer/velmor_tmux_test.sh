#!/usr/bin/env bash
# velmor end to end on a real terminal: the sample program in tmux at 80 by
# 25, the first screen, Scroll Lock in the header, the exit question, the
# terminal given back, a second run that reloads, a third whose Physical
# Tree's file is found damaged after its first screen, and a tab-indented UTF-8
# source shown as an editor shows it.
set -u
PANE=run
. "$(dirname "$0")/../testing/terminal_test.sh"
use_examples "$1" "$2"
start_examples
wait_for "FUNCTION DEFN  S-" || fail "Scroll Lock state not in the header"
[ "$(row 0)" = "F1:Help F2:Logical/Physical F3:Function List F4:Call Tree F5:Function Called By" ] ||
  fail "row 0: $(row 0)"
case "$(row 2)" in
  " File:calc.c"*"Call Level: 0/ 9 FUNCTION DEFN  S-") ;;
  *) fail "header: '$(row 2)'" ;;
esac
case "$(row 3)" in
  "══════════════════════════════LOGICAL TREE═"*) ;;
  *) fail "title: $(row 3)" ;;
esac
[ "$(row 4)" = "13      main" ] || fail "row 4: $(row 4)"
[ "$(row 5)" = "19         read_line" ] || fail "row 5: $(row 5)"
[ "$(row 24)" = "Status:" ] || fail "row 24: $(row 24)"

# Scroll Lock (Ctrl-S) shows in the header at once.
tm send-keys -t run C-s
wait_for "FUNCTION DEFN  S+" || fail "Scroll Lock on not shown"
tm send-keys -t run C-s
wait_for "FUNCTION DEFN  S-" || fail "Scroll Lock off not shown"

# PgDn pages by 18 lines, Home comes back to the cursor's page.
tm send-keys -t run NPage
wait_row 4 "27                              IS_BLANK" || fail "PgDn: row 4 is '$(row 4)'"
tm send-keys -t run Home
wait_row 4 "13      main" || fail "Home: row 4 is '$(row 4)'"

# What a PgDn sends to the terminal: in scroll mode ("S+") each of its 18
# steps is seen, a one-row scroll of the page rows (the region of screen
# rows 5 to 22); in page mode ("S-") the new page comes at once.
# tmux passes the pane's output on to the pipe from the moment pipe-pane
# returns; once the page is shown the pipe is closed, and the output is
# whole in the file when cat has ended (at most 10 s).
page_down_scrolls() {
  : > "$work/output"
  rm -f "$work/output.done"
  tm pipe-pane -t run -o "cat >> '$work/output'; : > '$work/output.done'"
  tm send-keys -t run NPage
  wait_row 4 "27                              IS_BLANK" || fail "PgDn ($1): row 4 is '$(row 4)'"
  tm pipe-pane -t run
  for _ in $(seq 1 200); do
    [ -e "$work/output.done" ] && break
    sleep 0.05
  done
  grep -o $'\e\\[5;22r' "$work/output" | wc -l
  tm send-keys -t run Home
  wait_row 4 "13      main" || fail "Home ($1): row 4 is '$(row 4)'"
}
[ "$(page_down_scrolls S-)" -eq 0 ] || fail "page mode scrolled line by line"
tm send-keys -t run C-s
wait_for "FUNCTION DEFN  S+" || fail "Scroll Lock on not shown"
steps=$(page_down_scrolls S+)
[ "$steps" -ge 18 ] || fail "scroll mode showed $steps of the 18 steps of a PgDn"
tm send-keys -t run C-s
wait_for "FUNCTION DEFN  S-" || fail "Scroll Lock off not shown"

# F2 four times: each view tracks main(), then the Logical Tree again.
tm send-keys -t run F2
wait_for "LOGICAL FILE" || fail "F2 did not show the Logical File"
case "$(row 2)" in
  " File:calc.c"*"Line number:   13"*) ;;
  *) fail "Logical File header: '$(row 2)'" ;;
esac
tm send-keys -t run F2
wait_for "PHYSICAL TREE" || fail "F2 did not show the Physical Tree"
[ "$(row 4)" = "13      main" ] || fail "Physical Tree row 4: '$(row 4)'"
tm send-keys -t run F2
wait_for "PHYSICAL FILE" || fail "F2 did not show the Physical File"
tm send-keys -t run F2
wait_for "LOGICAL TREE" || fail "F2 did not come back to the Logical Tree"

# F8 stores a name, KeyPad+ finds it (in lexer.c), KeyPad- finds none before.
tm send-keys -t run F8
wait_for "Enter function name, label, or ESC to cancel:" || fail "F8 asked nothing"
tm send-keys -t run scan_token Enter +
wait_for "File:lexer.c" || fail "KeyPad+ did not find scan_token: '$(row 2)'"
case "$(row 2)" in
  *"Call Level: 7/ 9 FUNCTION CALL"*) ;;
  *) fail "found line header: '$(row 2)'" ;;
esac
tm send-keys -t run -
wait_for "No more function names can be found" || fail "KeyPad- gave no message"

# Esc asks; "n" goes on; Esc and "y" end with status 0 and the terminal back.
tm send-keys -t run Escape
wait_for "Do you want to exit the program (Y or N)?" || fail "no exit question"
tm send-keys -t run n
sleep 0.3
screen_text | grep -qF "LOGICAL TREE" || fail "n did not go on"
tm send-keys -t run Escape
wait_for "Do you want to exit the program" || fail "no second exit question"
tm send-keys -t run y
wait_for "status=0" || fail "no clean end: $(screen_text | tail -n 3)"
screen_text | grep -qF "Creating startup Logical Tree file calc.dtl" ||
  fail "the report is not back on the screen"
screen_text | grep -qF "LOGICAL TREE" && fail "the pages are still shown"
[ -f calc.dtp ] && [ -f calc.dtl ] || fail "no data files"

# A second run reloads.
tm respawn-pane -k -t run "$(examples_run)"
wait_for "LOGICAL TREE" || give_up "second run did not start"
tm send-keys -t run Escape
wait_for "Do you want to exit" || fail "no exit question on the second run"
tm send-keys -t run Y
wait_for "status=0" || fail "second run did not end cleanly"
screen_text | grep -qF "No C files have changed..." || fail "second run did not reload"

# The Physical Tree's file damaged past its head (its last byte): the
# reload decides by the head and shows its first screen, then finds the
# damage as it builds the tree: the terminal given back, the read message,
# the pair deleted for the next run to analyse anew.
size=$(stat -c %s calc.dtp)
last=$(tail -c 1 calc.dtp | od -An -tu1 | tr -d ' ')
printf "\\$(printf '%03o' $((last ^ 1)))" | dd of=calc.dtp bs=1 seek=$((size - 1)) conv=notrunc 2>/dev/null
tm respawn-pane -k -t run "$(examples_run)"
wait_for "status=1" || fail "damaged tree: $(screen_text | tail -n 3)"
screen_text | grep -qF "Read failed on physical data file" || fail "no read message"
screen_text | grep -qF "The data files were deleted" || fail "no word of the deletion"
screen_text | grep -qF "LOGICAL TREE" && fail "the pages are still shown after the damage"
[ -f calc.dtp ] || [ -f calc.dtl ] && fail "the damaged pair is still there"

# A terminal type that is not known: a message and status 1, no hang.
tm respawn-pane -k -t run \
  "TERM=no-such-terminal $velmor calc.c lexer.c parser.c report.c; echo \"status=\$?\"; sleep 60"
wait_for "status=1" || fail "unknown terminal: $(screen_text | tail -n 3)"
screen_text | grep -qF "The terminal cannot show the viewer" || fail "no message for an unknown terminal"

# A tab-indented UTF-8 source reads as in an editor: tabs to the next
# multiple of 8, characters (wide ones in two columns) instead of byte
# pairs, a line past the edge cut with its mark in the last column.
printf '%s\n' 'int main()' '{' "$(printf '\tint x;\t/* tab */')" \
  "$(printf '\t/* größe ¾ 日本語 */')" \
  "$(printf '\t/* %s */' "$(printf '日本%.0s' $(seq 1 40))")" '}' > utf.c
wait_past utf.c
tm respawn-pane -k -t run "TERM=screen $velmor utf.c; sleep 60"
wait_for "LOGICAL TREE" || fail "utf.c: the viewer did not start"
tm send-keys -t run F2
wait_for "LOGICAL FILE" || fail "utf.c: no Logical File"
[ "$(row 5)" = "{" ] || fail "utf.c: row 5: $(row 5)"
[ "$(row 6)" = "        int x;  /* tab */" ] || fail "utf.c: tabs: '$(row 6)'"
[ "$(row 7)" = "        /* größe ¾ 日本語 */" ] || fail "utf.c: UTF-8: '$(row 7)'"
case "$(row 8)" in
  "        /* 日本日本"*"本»") ;;
  *) fail "utf.c: cut wide line: '$(row 8)'" ;;
esac

finish "velmor in tmux"
