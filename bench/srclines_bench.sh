#!/usr/bin/env bash
# srclines against wc -l over a generated tree of about 50 MB.
set -euo pipefail
srclines="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Real C: the sample program's sources, repeated into 250 files.
here=$(cd "$(dirname "$0")/.." && pwd)
sample=$(cat "$here"/examples/*.c "$here"/examples/*.h)
for d in $(seq 0 9); do
  mkdir -p "$dir/d$d"
  for n in $(seq 0 24); do
    for _ in $(seq 1 35); do printf '%s\n' "$sample"; done > "$dir/d$d/f$n.c"
  done
done
files=("$dir"/d*/*.c)
bytes=$(cat "${files[@]}" | wc -c)
cat "${files[@]}" >/dev/null
time_of() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }'; }
t_src=$(time_of "$srclines" "${files[@]}")
t_wc=$(time_of wc -l "${files[@]}")
rate() { awk -v b="$bytes" -v t="$1" 'BEGIN { printf "%.0f", b / 1e6 / t }'; }
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "srclines: $mb MB in ${t_src}s = $(rate "$t_src") MB/s"
echo "wc -l:    $mb MB in ${t_wc}s = $(rate "$t_wc") MB/s"
