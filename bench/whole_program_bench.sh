#!/usr/bin/env bash
# The largest programs whole, each figure beside its peer from one run in
# which the commands take turns round by round (the median of the rounds):
#   - Linux 6.1 (/MANY /BRIEF /ROOT=start_kernel, every .c file): the
#     first run against one `cat` of the same files, with /REFS, the
#     reload, the viewer's first screen after a reload in tmux (80x25)
#     against an empty tmux, the data files' sizes; universal-ctags once
#     when it is installed;
#   - the scanner on one processor (lua; sqlite's amalgamation), sqlite
#     with /BRIEF against cflow -b, a game's files in full against plain
#     cflow, and the share of the run that writes lua's full tree.
# The kernel's sources: $VELMOR_KERNEL, else /usr/src/linux-source-6.1
# (Debian's linux-source-6.1 package puts linux-source-6.1.tar.xz there;
# it is unpacked into the work folder), else
# /work/thirdparty/linux-source-6.1. The others: $VELMOR_LUA (a folder of
# lua's sources), $VELMOR_SQLITE (a folder holding sqlite3.c, and its
# shell.c, which holds main()) and $VELMOR_GAME (a folder whose .c files,
# at most 20, are the game), each else under /work/thirdparty; a row whose
# sources are missing says so.
#
#   bench/whole_program_bench.sh BUILD_DIR WORK_DIR
#
# Prints the rows "measure | figure | peer | target | met or missed".
set -uo pipefail
bin=$(realpath "$1")
work=$(realpath "$2")
rounds=${VELMOR_ROUNDS:-5}
rows=()
row() { rows+=("| $1 | $2 | $3 | $4 | $5 |"); }

now() { date +%s.%N; }
# Median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
verdict() {  # figure, target, "le" or "ge", unit
  awk -v f="$1" -v t="$2" -v way="$3" -v u="$4" 'BEGIN {
    ok = (way == "le") ? f <= t : f >= t
    if (ok) { print "met"; exit }
    d = (way == "le") ? f / t : t / f
    printf "missed by %.1fx\n", d }'
}
# Seconds a command takes, its output thrown away.
timed() { local s; s=$(now); "$@" </dev/null >/dev/null 2>&1; calc "%.4f" "$(now) - $s"; }

kernel=""
for k in "${VELMOR_KERNEL:-}" /usr/src/linux-source-6.1 /work/thirdparty/linux-source-6.1; do
  [ -n "$k" ] && [ -d "$k" ] && { kernel=$k; break; }
done
if [ -z "$kernel" ] && [ -f /usr/src/linux-source-6.1.tar.xz ]; then
  tar -C "$work" -xJf /usr/src/linux-source-6.1.tar.xz && kernel="$work/linux-source-6.1"
fi

if [ -n "$kernel" ]; then
  # A copy of the .c files, so that the data files are written beside
  # them and not into the sources.
  src="$work/kernel"
  mkdir -p "$src"
  (cd "$kernel" && find . -name '*.c' | sort | cpio -pdm --quiet "$src")
  cd "$src"
  find . -name '*.c' | sort | sed 's|^\./||' > files
  files=$(wc -l < files)
  bytes=$(xargs -a files cat | wc -c)
  { cat files; echo /MANY; echo /BRIEF; echo /ROOT=start_kernel; } > brief.cmd
  { cat brief.cmd; echo /REFS; } > refs.cmd
  drop() { find . -maxdepth 1 -name '*.dt[pl]' -delete; }
  cat_all() { xargs -a files cat; }
  first=() refs=() reloads=() cats=()
  for ((r = 0; r < rounds; r++)); do
    cats+=("$(timed cat_all)")
    drop; first+=("$(timed "$bin/velmor" @brief.cmd)")
    reloads+=("$(timed "$bin/velmor" @brief.cmd)")
    drop; refs+=("$(timed "$bin/velmor" @refs.cmd)")
  done
  c=$(median "${cats[@]}") f=$(median "${first[@]}") x=$(median "${refs[@]}")
  l=$(median "${reloads[@]}")
  drop
  /usr/bin/time -f '%M' -o "$work/peak" "$bin/velmor" @brief.cmd </dev/null >/dev/null 2>&1
  peak=$(tail -n 1 "$work/peak")
  dtp=$(stat -c %s ./*.dtp) dtl=$(stat -c %s ./*.dtl)
  drop
  /usr/bin/time -f '%M' -o "$work/peak" "$bin/velmor" @refs.cmd </dev/null >/dev/null 2>&1
  refs_peak=$(tail -n 1 "$work/peak")
  peer="cat $(calc %.2f "$c") s"
  if command -v ctags >/dev/null && ctags --version 2>/dev/null | grep -q Universal; then
    peer+="; universal-ctags $(calc %.1f "$(timed ctags -f /dev/null -L files)") s"
  fi
  what="Linux 6.1, $files .c files ($(calc %.0f "$bytes / 1e6") MB)"
  row "$what, \`/MANY /BRIEF /ROOT=start_kernel\`, first run" \
      "$(calc %.2f "$f") s at $((peak / 1024)) MB = $(calc %.2f "$f / $c")x cat" "$peer" \
      "faster than one cat" "$(verdict "$(calc %.3f "$f / $c")" 1 le x)"
  row "the same with \`/REFS\`" "$(calc %.2f "$x") s at $((refs_peak / 1024)) MB = $(calc %.2f "$x / $c")x cat" \
      "cat $(calc %.2f "$c") s" "at most 1.5x cat" "$(verdict "$(calc %.3f "$x / $c")" 1.5 le x)"
  row "its reload" "$(calc %.3f "$l") s" "–" "at most 0.15 s" "$(verdict "$l" 0.15 le s)"
  # The first screen: from the start of velmor in a fresh tmux window of
  # 80 by 25 until the Logical Tree's page shows, against the start of
  # an empty window until its first line shows.
  if command -v tmux >/dev/null; then
    "$bin/velmor" @brief.cmd </dev/null >/dev/null 2>&1
    socket="$work/tmux-socket"
    screen() {  # command, text to wait for: seconds until it shows
      local s t
      s=$(now)
      tmux -S "$socket" new-session -d -x 80 -y 25 -s bench "$1"
      for ((t = 0; t < 5000; t++)); do
        tmux -S "$socket" capture-pane -p -t bench 2>/dev/null | grep -q "$2" && break
        sleep 0.002
      done
      calc "%.4f" "$(now) - $s"
      tmux -S "$socket" kill-server 2>/dev/null
    }
    shown=() empty=()
    for ((r = 0; r < rounds; r++)); do
      empty+=("$(screen "echo READY; sleep 10" READY)")
      shown+=("$(screen "cd '$src' && '$bin/velmor' @brief.cmd" "LOGICAL TREE")")
    done
    s=$(median "${shown[@]}") e=$(median "${empty[@]}")
    row "its viewer's first screen after a reload (tmux 80x25)" "$(calc %.0f "$s * 1000") ms" \
        "empty tmux $(calc %.0f "$e * 1000") ms" "at most 100 ms" "$(verdict "$s" 0.1 le s)"
  fi
  row "kernel data files" "$(calc %.0f "$dtp / 1e6") MB .dtp + $(calc %.1f "$dtl / 1e6") MB .dtl" \
      "$(calc %.0f "$bytes / 1e6") MB of sources" "\`.dtp\` at most 100 MB" \
      "$(verdict "$(calc %.1f "$dtp / 1e6")" 100 le MB)"
  cd "$work"
else
  row "Linux 6.1 rows" "not measured" "–" "–" "no kernel sources (see VELMOR_KERNEL)"
fi

# The scanner on one processor, in process (bench/stages_bench).
scanner_row() {  # name, folder, files...
  local name=$1 dir=$2
  shift 2
  local out
  out=$(cd "$dir" && "$bin/bench/stages_bench" "$@" 2>/dev/null)
  sed -n 's/.* scanned at \([0-9]*\) MB\/s.*/\1/p' <<<"$out"
}
lua=${VELMOR_LUA:-/work/thirdparty/lua}
sqlite=${VELMOR_SQLITE:-/work/thirdparty/sqlite}
game=${VELMOR_GAME:-/work/thirdparty/game}
lua_files=""
if [ -d "$lua" ]; then
  lua_files=$(cd "$lua" && ls ./*.c | xargs -n1 basename | grep -v -x -e luac.c -e onelua.c -e ltests.c | tr '\n' ' ')
  # shellcheck disable=SC2086
  scan=$(scanner_row lua "$lua" $lua_files)
  row "scanner, one processor, lua" "$scan MB/s" "–" "at least 1000 MB/s" "$(verdict "$scan" 1000 ge MB/s)"
  # The data files' part of a full analysis of lua (stages_bench times
  # the writing of both trees beside the scan and the expansion).
  # shellcheck disable=SC2086
  write=$(cd "$lua" && "$bin/bench/stages_bench" $lua_files 2>/dev/null | sed -n 's/.* wrote the data files in .* (\([0-9.]*\)% of the analysis).*/\1/p')
  row "data-file write, lua full tree" "${write}% of the run" "–" "at most 20% of the run" \
      "$(verdict "$write" 20 le %)"
else
  row "scanner, lua" "not measured" "–" "at least 1000 MB/s" "no lua sources (VELMOR_LUA)"
fi
if [ -n "$sqlite" ] && [ -f "$sqlite/sqlite3.c" ]; then
  # The library holds no main(): its shell does, named first when it is
  # there.
  sq_files=sqlite3.c
  [ -f "$sqlite/shell.c" ] && sq_files="shell.c sqlite3.c"
  # shellcheck disable=SC2086
  scan=$(scanner_row sqlite "$sqlite" /BRIEF $sq_files)
  row "scanner, one processor, sqlite amalgamation" "$scan MB/s" "–" "at least 1000 MB/s" "$(verdict "$scan" 1000 ge MB/s)"
  v=() p=()
  for ((r = 0; r < rounds; r++)); do
    (cd "$sqlite" && rm -f sqlite3.dt[pl] shell.dt[pl])
    # shellcheck disable=SC2086
    v+=("$(cd "$sqlite" && timed "$bin/velmor" $sq_files /BRIEF)")
    # shellcheck disable=SC2086
    p+=("$(cd "$sqlite" && timed cflow -b --main=main $sq_files)")
  done
  row "sqlite \`/BRIEF\` against \`cflow -b\`" "$(calc %.1f "$(median "${p[@]}") / $(median "${v[@]}")")x" \
      "cflow -b $(calc %.2f "$(median "${p[@]}")") s" "at least 40x" \
      "$(verdict "$(calc %.2f "$(median "${p[@]}") / $(median "${v[@]}")")" 40 ge x)"
else
  row "sqlite rows" "not measured" "–" "–" "no sqlite3.c (VELMOR_SQLITE)"
fi
if [ -n "$game" ] && [ -d "$game" ]; then
  gfiles=$(cd "$game" && ls ./*.c | xargs -n1 basename | tr '\n' ' ')
  v=() p=()
  for ((r = 0; r < rounds; r++)); do
    (cd "$game" && find . -maxdepth 1 -name '*.dt[pl]' -delete)
    # shellcheck disable=SC2086
    v+=("$(cd "$game" && timed "$bin/velmor" $gfiles)")
    # shellcheck disable=SC2086
    p+=("$(cd "$game" && timed cflow $gfiles)")
  done
  row "a game's files, full tree, against plain cflow" "$(calc %.1f "$(median "${p[@]}") / $(median "${v[@]}")")x" \
      "cflow $(calc %.2f "$(median "${p[@]}")") s" "at least 10x" \
      "$(verdict "$(calc %.2f "$(median "${p[@]}") / $(median "${v[@]}")")" 10 ge x)"
else
  row "a game's files against plain cflow" "not measured" "–" "at least 10x" "no game (VELMOR_GAME)"
fi
echo "| measure | figure | peer | target | met or missed |"
echo "| --- | --- | --- | --- | --- |"
printf '%s\n' "${rows[@]}"
