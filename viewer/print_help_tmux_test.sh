#!/usr/bin/env bash
# Help and printing end to end on a real terminal: the sample program in
# tmux at 80 by 25, F1 with the help file found beside the program, a
# topic and back; the print menu printing a source file and both trees
# through a print command that appends to a file.
set -u
PANE=print
. "$(dirname "$0")/../testing/terminal_test.sh"
use_examples "$1" "$2"
paper=$work/paper.txt
start_examples "VELMOR_PRINTER='tee -a $paper'; export VELMOR_PRINTER;"

# F1: the key list from the help file beside the program, a topic, back.
tm send-keys -t "$PANE" F1
wait_for "Press help key or ESC to exit help." || fail "no key list: $(screen_text)"
[ "$(row 4)" = "F1:  HOW TO USE HELP.                    Alt+: Display First page." ] ||
  fail "key list row 4: $(row 4)"
tm send-keys -t "$PANE" F2
wait_for "F2: LOGICAL/PHYSICAL TREES/FILES" || fail "no F2 topic: $(screen_text)"
wait_for "Press ESC to return to main help menu." || fail "no topic prompt"
screen_text | grep -qF "Unable to open help file" && fail "help file not found"
tm send-keys -t "$PANE" Escape
wait_for "Press help key or ESC to exit help." || fail "no key list after the topic"
tm send-keys -t "$PANE" Escape
wait_for "LOGICAL TREE" || fail "the view did not come back"
[ "$(row 4)" = "13      main" ] || fail "view not repainted: $(row 4)"

# The print menu: calc.c, all lines.
tm send-keys -t "$PANE" '*'
wait_for "Enter selection number or ESC to exit menu:" || fail "no print menu: $(screen_text)"
[ "$(row 5)" = "0.  calc.c" ] || fail "menu row 5: $(row 5)"
screen_text | grep -qF "24. all files" || fail "no fixed entries"
tm send-keys -t "$PANE" 0 Enter
wait_for "Enter starting line number to print" || fail "no line number question"
tm send-keys -t "$PANE" Enter
wait_for "Enter selection number or ESC" || fail "menu did not come back after printing"
for _ in $(seq 1 50); do [ -s "$paper" ] && break; sleep 0.1; done
head -c 3 "$paper" | od -c | grep -q '\\n  \\n  \\n' || fail "no opening newlines"
grep -q $'^13\tint main(void)' "$paper" || fail "calc.c line 13 not printed: $(head -20 "$paper")"

# The Physical Tree, then the Logical Tree with levels up to 1.
: > "$paper"
tm send-keys -t "$PANE" 2 0 Enter
for _ in $(seq 1 50); do grep -q 'DEFN   main' "$paper" 2>/dev/null && break; sleep 0.1; done
grep -q $'\tcalc.c          13    0   DEFN   main' "$paper" || fail "no Physical Tree: $(head "$paper")"
wait_for "Enter selection number or ESC" || fail "menu did not come back after the tree"
: > "$paper"
tm send-keys -t "$PANE" 2 1 Enter
wait_for "1. Select a level." || fail "no call level question: $(row 23)"
tm send-keys -t "$PANE" 2 Enter
wait_for "Enter current call level" || fail "no level question"
tm send-keys -t "$PANE" 1 Enter
for _ in $(seq 1 50); do grep -q 'CALL' "$paper" 2>/dev/null && break; sleep 0.1; done
wait_for "Enter selection number or ESC" || fail "menu did not come back after the Logical Tree"
grep -q $'\tcalc.c          19    1   CALL    read_line' "$paper" || fail "no Logical Tree: $(head "$paper")"
grep -q '    2   CALL' "$paper" && fail "a level-2 line was printed"
ls calc.chp calc.chl >/dev/null 2>&1 && fail "a listing file was left"

tm send-keys -t "$PANE" Escape
wait_for "LOGICAL TREE" || fail "the menu did not close"
tm send-keys -t "$PANE" Escape
wait_for "Do you want to exit" || fail "no exit question"
tm send-keys -t "$PANE" y
wait_for "status=0" || fail "no clean end: $(screen_text | tail -n 3)"

finish "help and printing in tmux"
