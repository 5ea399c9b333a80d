#!/usr/bin/env bash
# Builds the benchmarks and prints their figures, then the ratios against
# the tools a user would otherwise pick, measured side by side with
# hyperfine (nothing here is a test):
#   - velmor's analysis against cflow -b --main=main on the same files: the
#     examples and generated programs of 10,000, 100,000 and 300,000 lines;
#   - velmor's reload against its analysis, whole runs and in process (the
#     reload benchmark's large tree and 256,000-line program);
#   - srclines against wc -l and cloc on a generated tree of about 50 MB
#     and on the system's C headers (bench/srclines_bench.sh);
#   - the viewer's keys on a Logical Tree of 1.1 million nodes and its
#     start-up on a 100,000-line main file (scripted console);
#   - the runaway expansion's memory stop (time and peak resident size).
# The peers and the timer are Debian packages that only this script needs:
# it installs them when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
peers=(cflow cloc hyperfine time)
missing=()
for p in "${peers[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BENCHMARKS=ON \
      -DVELMOR_TESTS=OFF >/dev/null
cmake --build build-bench
bin="$root/build-bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== velmor's own benchmarks"
(cd "$work" && "$bin/bench/scanner_bench" && "$bin/bench/expansion_bench" &&
   "$bin/bench/brief_bench" && "$bin/bench/reload_bench" && "$bin/bench/export_bench" &&
   "$bin/bench/list_windows_bench" && "$bin/bench/viewer_keys_bench") | tee "$work/own.txt"
"$bin/bench/counter_bench" examples

summary=()
# Adds a summary row: what, measured figure, target.
row() { summary+=("$(printf '%-46s %14s   %s' "$1" "$2" "$3")"); }

# Times the commands with hyperfine (the runs given) and leaves the mean
# seconds of each in the array `means`, in order. Names (-n) must hold no
# comma: the figures are read from hyperfine's CSV.
measure() {
  local runs="$1"; shift
  local csv="$work/hyperfine.csv"
  hyperfine -N --style basic --runs "$runs" --export-csv "$csv" "$@" >&2
  mapfile -t means < <(tail -n +2 "$csv" | awk -F, '{ print $2 }')
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

echo "== velmor's analysis and reload against cflow -b --main=main"
for program in examples 10000 100000 300000; do
  dir="$work/p-$program"
  mkdir -p "$dir"
  if [ "$program" = examples ]; then
    cp examples/*.c examples/*.h "$dir"/
    files="calc.c lexer.c parser.c report.c"
    label="examples ($(cat "$dir"/*.c | wc -l) lines)"
    runs=20
  else
    files=$("$bin/bench/program_generator" "$dir" "$program")
    label="$program lines"
    case "$program" in 10000) runs=10 ;; 100000) runs=3 ;; *) runs=2 ;; esac
  fi
  cd "$dir"
  measure "$runs" --prepare "find . -maxdepth 1 -name '*.dt[pl]' -delete" \
    -n "velmor analysis on $label" "$bin/velmor $files" \
    -n "cflow on $label" "cflow -b --main=main $files"
  analysis=${means[0]} cflow_mean=${means[1]}
  row "analysis vs cflow, $label" "$(ratio "$cflow_mean" "$analysis")x" "at least 100x"
  "$bin/velmor" $files </dev/null >/dev/null 2>&1
  measure $((runs * 5)) -n "velmor reload on $label" "$bin/velmor $files"
  row "reload vs analysis, $label" "$(ratio "$analysis" "${means[0]}")x" "at least 10x"
  cd "$root"
done

echo "== srclines against wc -l and cloc"
bench/srclines_bench.sh "$bin/srclines" | tee "$work/srclines.txt"
for peer in "wc -l" cloc; do
  figure=$(awk -v p="$peer" '/^generated tree/ { on = 1 } /^real tree/ { on = 0 }
    on && index($0, "srclines / " p " throughput:") { print $(NF - 4) }' "$work/srclines.txt")
  row "srclines vs $peer, generated 50 MB tree" "${figure}x" \
      "$([ "$peer" = cloc ] && echo "at least 50x" || echo "at least 0.5x")"
done

# The reload benchmark's two kinds of program, in process (no start-up):
# the line after each "<kind>: ..." line holds "... <ratio> times faster".
for kind in "large tree" "256,000 lines"; do
  times=$(awk -v k="$kind:" 'index($0, k) == 1 { on = 1; next }
    on { for (i = 1; i <= NF; i++) if ($i == "times") print $(i - 1); exit }' "$work/own.txt")
  row "reload vs analysis in process, $kind" "${times}x" "at least 10x"
done

for key in PgDn F10 KeyPad+; do
  slowest=$(awk -v k="$key" '$1 == "viewer" && $2 == k { for (i = 1; i <= NF; i++) if ($i == "slowest") print $(i + 1) }' "$work/own.txt")
  row "viewer $key, slowest key (1.1 M nodes)" "${slowest} us" "under 1000 us"
done
startup=$(sed -n 's/^viewer start-up on a 100,000-line main file: \([0-9.]*\) s/\1/p' "$work/own.txt")
row "viewer start-up, 100,000-line main file" "$startup s" "under 0.2 s"

echo "== runaway expansion (/NORECUR on a recursive program)"
dir="$work/runaway"
mkdir -p "$dir"
printf 'int main()\n{\n  grow();\n}\nvoid grow()\n{\n  grow();\n  grow();\n}\n' > "$dir/r.c"
(cd "$dir" && /usr/bin/time -f '%e %M' -o "$dir/usage" "$bin/velmor" r.c /NORECUR \
   </dev/null >/dev/null 2>"$dir/err" || true)
grep -q "Cannot allocate any more memory" "$dir/err" || echo "no memory stop: $(cat "$dir/err")"
# GNU time puts a line about the exit status (1 here) before the figures.
read -r seconds peak < <(tail -n 1 "$dir/usage")
row "runaway expansion, time to the memory stop" "$seconds s" "within 2 s"
row "runaway expansion, peak resident size" "$((peak / 1024)) MB" "within 256 MB"

echo
echo "== Summary ($(nproc) processors, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo))"
printf '%-46s %14s   %s\n' "measure" "figure" "target"
printf '%s\n' "${summary[@]}"
