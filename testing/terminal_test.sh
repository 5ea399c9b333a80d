# Shared by the tests that drive a program on a real terminal: a tmux server
# of their own, a pane called "$PANE" at 80 by 25, its screen as text, the
# count of failed checks, and runs whose terminal must come back as it was.
# Sourced, not run.
unset TMUX  # a server of its own, also when run from inside tmux
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }
work=$(mktemp -d)
server="velmor-test-$$"
failures=0
tm() { tmux -L "$server" -f /dev/null "$@"; }
# The server's socket stays behind after kill-server: remove it too, so test
# runs leave nothing in tmux's socket folder.
socket="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$server"
cleanup() { tm kill-server >/dev/null 2>&1; rm -f "$socket"; rm -rf "$work"; }
trap cleanup EXIT
# Returns once the data files' clock has passed the times of the files
# named (a source changed in the same clock tick as an analysis counts as
# changed at the next run); wait_past's path comes from the test's
# environment.
wait_past() {
  "${VELMOR_WAIT_PAST:?the test runs wait_past, named in VELMOR_WAIT_PAST}" "$@" ||
    { echo "FAIL: wait_past $*"; exit 1; }
}
# Copies the sample program's sources from folder $1 into the work folder,
# waits past them, and works there.
copy_examples() {
  cp "$1"/*.c "$1"/*.h "$work"/
  wait_past "$work"/*.c
  cd "$work" || exit 1
}
# The sample program's sources, in the order the viewer tests name them.
EXAMPLE_SOURCES="calc.c lexer.c parser.c report.c"
# The viewer tests' start: velmor from $1, the sample program copied from
# folder $2 into the work folder, which is entered. $velmor_path is the
# program's path, $velmor the same as a word of the commands the panes'
# shells run (quoted: the build may lie under a folder with a blank).
use_examples() {
  velmor_path=$(realpath "$1")
  velmor=$(printf '%q' "$velmor_path")
  examples=$(realpath "$2")
  copy_examples "$examples"
}
# The command that runs velmor on the sample program in a pane, after the
# shell words in $1 (settings of the environment), then shows "status=N"
# and waits.
examples_run() {
  echo "TERM=screen; export TERM; ${1:-} $velmor $EXAMPLE_SOURCES; echo \"status=\$?\"; sleep 60"
}
# Starts the pane on examples_run and waits for the viewer's first screen;
# gives up when it does not come.
start_examples() {
  start_pane "$(examples_run "${1:-}")"
  wait_for "13      main" || give_up "the viewer did not start: $(screen_text | head -5)"
}
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Fails and ends the test at once: used where a program did not start, as
# every later check would only wait its time out and fail too.
give_up() { fail "$*"; exit 1; }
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

# Waits until row N reads exactly the text, at most 5 s.
wait_row() {
  for _ in $(seq 1 100); do
    [ "$(row "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# Waits until the program in the pane has read every byte the keys sent
# (none left in its terminal's input queue, which FIONREAD, 0x541B on
# Linux, counts), at most 10 s: for keys that show nothing on the screen.
wait_keys_read() {
  local tty
  tty=$(tm display-message -p -t "$PANE" '#{pane_tty}')
  for _ in $(seq 1 200); do
    [ "$(perl -MFcntl -e 'sysopen(my $t, $ARGV[0], O_RDONLY | O_NOCTTY) or exit 1;
      my $n = pack("L", 0); ioctl($t, 0x541B, $n) or exit 1; print unpack("L", $n)' "$tty")" = 0 ] &&
      return 0
    sleep 0.05
  done
  return 1
}

# Starts the pane running a shell command.
start_pane() {
  tm new-session -d -s "$PANE" -x 80 -y 25 "$1"
  tm set-option -t "$PANE" status off >/dev/null
}

# Runs a shell command in the pane: started, or restarted in place.
run_in_pane() {
  if tm has-session -t "$PANE" 2>/dev/null; then
    tm respawn-pane -k -t "$PANE" "$1"
  else
    start_pane "$1"
  fi
}

# Whether the pane shows the alternate screen: "1" or "0".
alternate_on() { tm display-message -p -t "$PANE" '#{alternate_on}'; }

# The process id of the program the pane's shell runs (empty when none).
pane_program() {
  pgrep -P "$(tm display-message -p -t "$PANE" '#{pane_pid}')" | head -n 1
}

# Runs a shell command in the pane (started, or restarted in place) between
# two records of the terminal settings, $work/TAG.before and
# $work/TAG.after, with no core files and TERM=screen; then shows
# "status=N" and waits.
start_recorded() {
  local tag="$1"
  local run="ulimit -c 0; TERM=screen; export TERM; stty -g > $work/$tag.before;"
  run+=" $2; s=\$?; stty -g > $work/$tag.after; echo \"status=\$s\"; sleep 60"
  run_in_pane "$run"
}

# Checks that the command started as TAG ended with STATUS and gave the
# terminal back: the same settings, the alternate screen left, and TEXT no
# longer on the screen (else the failure says "TAG: WHAT").
check_restored() {
  local tag="$1" status="$2" text="$3" what="$4"
  wait_for "status=$status" || { fail "$tag: status: $(screen_text | tail -n 2)"; return; }
  cmp -s "$work/$tag.before" "$work/$tag.after" ||
    fail "$tag: stty $(cat "$work/$tag.after") instead of $(cat "$work/$tag.before")"
  [ "$(alternate_on)" = 0 ] || fail "$tag: alternate screen still on"
  screen_text | grep -qF "$text" && fail "$tag: $what"
}

# Ends the test with the verdict.
finish() {
  if [ "$failures" -eq 0 ]; then
    echo "$1: all checks passed"
    exit 0
  fi
  exit 1
}
