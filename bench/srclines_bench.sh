#!/usr/bin/env bash
# srclines against `wc -l` and cloc on the same files, timed side by side
# by hyperfine: a generated tree of about 50 MB, the same bytes as one big
# file, and a real tree (the C
# headers of the system's C library and kernel, about 10 MB). Prints each
# program's median time and throughput, and two ratios per tree: srclines'
# throughput over wc -l's, and cloc's time over srclines'. Medians, since a
# shared machine's other work lengthens some runs a lot.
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

# Times one tree; `$1` is its folder, the rest of the arguments its files.
bench_tree() {
  local name=$1 dir=$2
  shift 2
  local files="$*" bytes
  bytes=$(cd "$dir" && cat "$@" | wc -c)
  (cd "$dir" && hyperfine -N --style none --warmup 3 --min-runs 30 \
     --export-csv "$work/$name.fast.csv" \
     -n srclines "$srclines $files" -n "wc -l" "wc -l $files" >/dev/null)
  (cd "$dir" && hyperfine -N --style none --warmup 1 --runs 5 \
     --export-csv "$work/$name.cloc.csv" \
     -n cloc "cloc --quiet --skip-uniqueness $files" >/dev/null)
  local target=0.5
  [ "$name" = "one big file" ] && target=0.8
  awk -F, -v name="$name" -v bytes="$bytes" -v files="$#" -v target="$target" '
    FNR == 1 { next }
    { mean[$1] = $4 }  # the median
    END {
      printf "%s tree: %d files, %.1f MB\n", name, files, bytes / 1e6
      n = split("srclines|wc -l|cloc", order, "|")
      for (i = 1; i <= n; i++) {
        c = order[i]
        printf "  %-9s %8.4f s  %8.1f MB/s\n", c, mean[c], bytes / 1e6 / mean[c]
      }
      printf "  srclines / wc -l throughput: %.2f (target at least %s)\n", mean["wc -l"] / mean["srclines"], target
      printf "  srclines / cloc throughput:  %.0f (target at least 50)\n", mean["cloc"] / mean["srclines"]
    }' "$work/$name.fast.csv" "$work/$name.cloc.csv"
}

mapfile -t gen_files < <(cd "$work/gen" && ls d*/*.c)
mapfile -t real_files < "$work/real.list"
# One big file: the generated tree's bytes in one file.
mkdir -p "$work/big"
(cd "$work/gen" && cat "${gen_files[@]}") > "$work/big/big.c"
bench_tree generated "$work/gen" "${gen_files[@]}"
bench_tree "one big file" "$work/big" big.c
bench_tree real "$work/real" "${real_files[@]}"
