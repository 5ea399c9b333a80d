#!/usr/bin/env bash
# The console layer on a real terminal: the demo program runs inside tmux at
# 80 by 25; keys go in with send-keys, the screen comes back with
# capture-pane.
set -u
# The demo's path, and the same as a word of the commands the pane's shell
# runs (quoted: the build may lie under a folder with a blank).
demo_path=$(realpath "$1")
demo=$(printf '%q' "$demo_path")
PANE=demo
. "$(dirname "$0")/../testing/terminal_test.sh"

# Sends one tmux key and checks the key word the program received.
expect_key() {
  local key="$1" word="$2"
  : > "$work/keys.log.mark"
  local before
  before=$(wc -l < "$work/keys.log")
  tm send-keys -t demo "$key"
  for _ in $(seq 1 100); do
    [ "$(wc -l < "$work/keys.log")" -gt "$before" ] && break
    sleep 0.05
  done
  local got
  got=$(tail -n 1 "$work/keys.log")
  [ "$got" = "$word" ] || fail "key $key gave $got, expected $word"
}

start_pane "TERM=screen; export TERM; $demo $work/keys.log; echo \"status=\$?\"; sleep 60"
wait_for "PAGE 0" || fail "page 0 never appeared"
touch "$work/keys.log"

# Glyphs of the PC character set: double-line box, tab glyph.
top=$(screen_text | sed -n 1p)
case "$top" in
  "╔══════════════════════════════════════╗"*) ;;
  *) fail "top of the box: '$top'" ;;
esac
screen_text | sed -n 2p | grep -q '^║ PAGE 0 *║' || fail "box side: $(screen_text | sed -n 2p)"
screen_text | sed -n 6p | grep -qF 'tab:○|' || fail "tab glyph: $(screen_text | sed -n 6p)"

# Key words from the terminal's keys.
expect_key F1 3B00
expect_key F10 4400
expect_key Up 4800
expect_key Down 5000
expect_key PageUp 4900
expect_key PageDown 5100
expect_key Home 4700
expect_key End 4F00
expect_key S-F2 5500
expect_key F12 5500
expect_key C-Home 7700
expect_key C-End 7500
expect_key M-= 8300
expect_key M-- 8200
expect_key e 1265
expect_key E 1245
expect_key C-e 1205
expect_key M-e 1200
expect_key h 2368
expect_key y 1579
expect_key a 1E61
expect_key + 4E2B
expect_key - 4A2D
expect_key '*' 372A
expect_key Enter 1C0D
expect_key BSpace 0E08
expect_key Escape 011B

# Scroll Lock: Ctrl-S toggles it and never reaches the keys.
lines_before=$(wc -l < "$work/keys.log")
tm send-keys -t demo C-s
wait_for "SCROLL ON" || fail "Ctrl-S did not turn Scroll Lock on"
tm send-keys -t demo C-s
wait_for "SCROLL OFF" || fail "Ctrl-S did not turn Scroll Lock off"
[ "$(wc -l < "$work/keys.log")" -eq "$lines_before" ] || fail "Ctrl-S reached the keys"

# The visible page.
tm send-keys -t demo 1
wait_for "PAGE 1" || fail "page 1 not shown"
tm send-keys -t demo 0
wait_for "PAGE 0" || fail "page 0 not shown again"

# The end: status 0 and the terminal as it was (the pages gone).
tm send-keys -t demo q
wait_for "status=0" || fail "no clean exit: $(screen_text | tail -n 3)"
screen_text | grep -qF "console demo ended" || fail "normal screen not back"
screen_text | grep -qF "PAGE 0" && fail "pages still on the screen"

# A fatal signal also gives the terminal back.
tm respawn-pane -k -t demo \
  "TERM=screen; export TERM; $demo $work/keys2.log; echo \"status=\$?\"; sleep 60"
wait_for "PAGE 0" || give_up "second run did not start"
pkill -TERM -f "^$demo_path $work/keys2.log"
wait_for "status=143" || fail "SIGTERM: $(screen_text | tail -n 3)"
screen_text | grep -qF "PAGE 0" && fail "pages still shown after SIGTERM"

# A terminal too small shows a notice; the picture comes back when it grows.
tm respawn-pane -k -t demo \
  "TERM=screen; export TERM; $demo $work/keys3.log; echo \"status=\$?\"; sleep 60"
wait_for "PAGE 0" || give_up "third run did not start"
tm resize-window -t demo -x 70 -y 20 >/dev/null 2>&1
wait_for "80 columns and 25 rows" || fail "no notice on a small terminal"
tm resize-window -t demo -x 80 -y 25 >/dev/null 2>&1
wait_for "PAGE 0" || fail "picture not back after growing"
tm send-keys -t demo q
wait_for "status=0" || fail "third run did not end"

# Suspended from a job-control shell and resumed: the shell gets a normal
# terminal meanwhile, and the picture comes back.
tm respawn-pane -k -t demo "TERM=screen; export TERM; PS1='shell> ' bash --norc --noprofile -i"
wait_for "shell>" || fail "no shell"
tm send-keys -t demo "$demo $work/keys4.log" Enter
wait_for "PAGE 0" || give_up "fourth run did not start"
pkill -TSTP -f "^$demo_path $work/keys4.log"
wait_for "Stopped" || fail "SIGTSTP did not suspend"
screen_text | grep -qF "PAGE 0" && fail "pages shown while suspended"
tm send-keys -t demo fg Enter
wait_for "PAGE 0" || fail "not back after fg"
tm send-keys -t demo q
wait_for "console demo ended" || fail "fourth run did not end"

finish "console in tmux"
