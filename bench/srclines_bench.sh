#!/usr/bin/env bash
# srclines against `wc -l` and cloc on the same files, timed by hyperfine
# (srclines and wc -l in turns, one run of each a round, 60 rounds or
# `rounds`): a generated tree of about 50 MB, the same bytes as one big
# file, its first 1 and 10 MB as one file each (against wc -l alone: a
# single file is where srclines' pieces on threads start to pay, from a
# few megabytes on), and a real tree (the C headers of the system's C
# library and kernel, about 10 MB). Prints each program's median time and
# throughput, and two ratios per tree: srclines' throughput over wc -l's,
# and cloc's time over srclines'. Medians, since a shared machine's other
# work lengthens some runs a lot.
# Usage: bench/srclines_bench.sh path/to/srclines
set -euo pipefail
srclines=$(realpath "$1")
here=$(cd "$(dirname "$0")/.." && pwd)

# The peers and the timer are Debian packages; only the benchmark needs them.
missing=()
for tool in hyperfine cloc; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Generated tree: the sample program's sources repeated 35 times into each
# of 250 files, each file opening with a comment of its own so that no two
# are alike (cloc would otherwise count one of each kind only).
mkdir -p "$work/gen"
sample="$work/sample.c"
for _ in $(seq 1 35); do cat "$here"/examples/*.c "$here"/examples/*.h; done > "$sample"
for d in $(seq 0 9); do
  mkdir -p "$work/gen/d$d"
  for n in $(seq 0 24); do
    { printf '/* file %d of directory %d */\n' "$n" "$d"; cat "$sample"; } > "$work/gen/d$d/f$n.c"
  done
done

# Real tree: a copy of the C library's and the kernel's headers.
mkdir -p "$work/real"
(cd /usr/include && find . -maxdepth 1 -name '*.h' -type f;
 find linux asm-generic x86_64-linux-gnu -name '*.h' -type f 2>/dev/null) |
  sed 's|^\./||' | sort > "$work/real.list"
(cd /usr/include && xargs -a "$work/real.list" cp --parents -t "$work/real")

# Times srclines (`$3`) and wc -l (`$4`) in folder `$2` round by round, one
# run of each a round, in turns which goes first, so that the machine's
# other work weighs on both alike; writes the medians (in the fourth
# column, as hyperfine's own CSV has them) to the CSV file `$1`.
interleaved() {
  local csv=$1 dir=$2 mine=$3 peer=$4 times="$work/times.txt" round program
  : > "$times"
  (cd "$dir" && $mine >/dev/null && $peer >/dev/null)  # warm the caches
  for round in $(seq 1 "${rounds:-60}"); do
    local first=("$mine" srclines) second=("$peer" "wc -l")
    if [ $((round % 2)) -eq 0 ]; then first=("$peer" "wc -l") second=("$mine" srclines); fi
    (cd "$dir" && hyperfine -N --style none --runs 1 --export-csv "$work/round.csv" \
       -n "${first[1]}" "${first[0]}" -n "${second[1]}" "${second[0]}" >/dev/null 2>&1)
    tail -n +2 "$work/round.csv" | cut -d, -f1,2 >> "$times"
  done
  {
    echo "command,mean,stddev,median"
    for program in srclines "wc -l"; do
      grep "^$program," "$times" | cut -d, -f2 | sort -g |
        awk -v n="$program" '{ t[NR] = $1 } END { m = t[int((NR + 1) / 2)]; print n "," m ",0," m }'
    done
  } > "$csv"
}

# Times one tree; `$1` is its name, `$2` its folder, the rest of the
# arguments its files. With `with_cloc=no` in the environment cloc is not
# run on it.
bench_tree() {
  local name=$1 dir=$2
  shift 2
  local files="$*" bytes
  bytes=$(cd "$dir" && cat "$@" | wc -c)
  interleaved "$work/$name.fast.csv" "$dir" "$srclines $files" "wc -l $files"
  if [ "${with_cloc:-yes}" = yes ]; then
    (cd "$dir" && hyperfine -N --style none --warmup 1 --runs 5 \
       --export-csv "$work/$name.cloc.csv" \
       -n cloc "cloc --quiet --skip-uniqueness $files" >/dev/null)
  else
    : > "$work/$name.cloc.csv"
  fi
  local target=0.5
  case "$name" in one*) target=0.8 ;; esac
  awk -F, -v name="$name" -v bytes="$bytes" -v files="$#" -v target="$target" '
    FNR == 1 { next }
    { mean[$1] = $4 }  # the median
    END {
      printf "%s tree: %d files, %.1f MB\n", name, files, bytes / 1e6
      n = split("srclines|wc -l|cloc", order, "|")
      for (i = 1; i <= n; i++) {
        c = order[i]
        if (c in mean)
          printf "  %-9s %8.4f s  %8.1f MB/s\n", c, mean[c], bytes / 1e6 / mean[c]
      }
      printf "  srclines / wc -l throughput: %.2f (target at least %s)\n", mean["wc -l"] / mean["srclines"], target
      if ("cloc" in mean)
        printf "  srclines / cloc throughput:  %.0f (target at least 50)\n", mean["cloc"] / mean["srclines"]
    }' "$work/$name.fast.csv" "$work/$name.cloc.csv"
}

mapfile -t gen_files < <(cd "$work/gen" && ls d*/*.c)
mapfile -t real_files < "$work/real.list"
# One big file: the generated tree's bytes in one file.
mkdir -p "$work/big"
(cd "$work/gen" && cat "${gen_files[@]}") > "$work/big/big.c"
# Its first 1 and 10 MB, each as a file of its own.
head -c 1000000 "$work/big/big.c" > "$work/big/one1.c"
head -c 10000000 "$work/big/big.c" > "$work/big/one10.c"
bench_tree generated "$work/gen" "${gen_files[@]}"
bench_tree "one big file" "$work/big" big.c
with_cloc=no bench_tree "one 10 MB file" "$work/big" one10.c
with_cloc=no bench_tree "one 1 MB file" "$work/big" one1.c
bench_tree real "$work/real" "${real_files[@]}"
