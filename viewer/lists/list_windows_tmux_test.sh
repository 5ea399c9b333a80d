#!/usr/bin/env bash
# The list windows end to end on a real terminal: F3 with choice 1 on the
# sample program (a page per file, the page question, Esc), and F5 on a
# name, each closed again onto the Logical Tree.
set -u
PANE=lists
. "$(dirname "$0")/../../testing/terminal_test.sh"
use_examples "$1" "$2"
start_examples

# F3, a wrong answer, then 1: the definitions of calc.c with its label.
tm send-keys -t lists F3
wait_for "Enter: 1. Definitions by file. 2. Calls by file. 3. Calls by level. Or ESC.:" ||
  fail "no F3 question"
tm send-keys -t lists 7 Enter
wait_for "Status: Press 1, 2 or 3" || fail "7 not refused: $(row 24)"
tm send-keys -t lists 1 Enter
wait_for "calc.c  function and label list:" || fail "no definitions heading: $(row 4)"
case "$(row 3)" in
  "══════════════════════════════DEFINED FUNCTIONS═"*) ;;
  *) fail "title: $(row 3)" ;;
esac
[ "$(row 5)" = "main" ] || fail "row 5: $(row 5)"
[ "$(row 6)" = "next                             :LABEL" ] || fail "row 6: $(row 6)"
[ "$(row 23)" = ">Press ENTER to display next page" ] || fail "row 23: $(row 23)"
# Enter: the next file on a page of its own; Esc at the next question ends.
tm send-keys -t lists Enter
wait_for "lexer.c  function and label list:" || fail "no second file: $(row 4)"
[ "$(row 5)" = "scan_number" ] || fail "lexer.c row 5: $(row 5)"
tm send-keys -t lists Escape
wait_for ">Press ESC to exit" || fail "Esc at the question: $(row 23)"
tm send-keys -t lists Escape
wait_for "LOGICAL TREE" || fail "the window did not close"
[ "$(row 4)" = "13      main" ] || fail "view not redrawn: $(row 4)"

# F5 on peek_token: its three callers' functions, in file order.
tm send-keys -t lists F5
wait_for "Enter function name, label, or ESC to cancel:" || fail "no F5 prompt"
tm send-keys -t lists -l peek_token
tm send-keys -t lists Enter
wait_for "peek_token  called by:" || fail "no called-by heading: $(row 4)"
[ "$(row 5)" = "next_token" ] && [ "$(row 6)" = "parse_line" ] &&
  [ "$(row 7)" = "expression" ] && [ "$(row 8)" = "term" ] ||
  fail "callers: $(screen_text | sed -n 6,9p | tr '\n' '|')"
[ "$(row 23)" = ">Press ESC to exit CALLED BY" ] || fail "row 23: $(row 23)"
tm send-keys -t lists x
wait_for "LOGICAL TREE" || fail "F5 window did not close"

tm send-keys -t lists Escape
wait_for "Do you want to exit" || fail "no exit question"
tm send-keys -t lists y
wait_for "status=0" || fail "no clean end: $(screen_text | tail -n 3)"
finish "list windows in tmux"
