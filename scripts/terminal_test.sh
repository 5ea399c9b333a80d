# Shared by the tests that drive a program on a real terminal: a tmux server
# of their own, a pane called "$PANE" at 80 by 25, its screen as text, and
# the count of failed checks. Sourced, not run.
unset TMUX  # a server of its own, also when run from inside tmux
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }
work=$(mktemp -d)
server="velmor-test-$$"
failures=0
tm() { tmux -L "$server" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen_text() { tm capture-pane -p -t "$PANE" 2>/dev/null; }
row() { screen_text | sed -n "$(($1 + 1))p"; }

# Waits until the screen shows the text (a fixed string), at most 10 s.
wait_for() {
  for _ in $(seq 1 200); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}

# Starts the pane running a shell command.
start_pane() {
  tm new-session -d -s "$PANE" -x 80 -y 25 "$1"
  tm set-option -t "$PANE" status off >/dev/null
}

# Ends the test with the verdict.
finish() {
  if [ "$failures" -eq 0 ]; then
    echo "$1: all checks passed"
    exit 0
  fi
  exit 1
}
