#!/usr/bin/env bash
# Builds the benchmarks and prints their figures, then the ratios against
# the tools a user would otherwise pick, measured side by side with
# hyperfine (nothing here is a test):
#   - a table of programs (the examples, generated programs of 10,000 to
#     1,000,000 lines, real programs): analysis and reload as whole
#     processes, the ratio to cflow -b --main=main (velmor with /BRIEF),
#     scanner MB/s, expansion ns per node, peak resident size;
#   - start-up (velmor --version);
#   - velmor's reload against its analysis in process (the reload
#     benchmark's large tree and 256,000-line program);
#   - srclines against wc -l and cloc on a generated tree of about 50 MB,
#     the same bytes as one big file, and on the system's C headers (many
#     small files) (bench/srclines_bench.sh);
#   - the viewer's keys on a Logical Tree of 1.1 million nodes and its
#     start-up on a 100,000-line main file (scripted console);
#   - the runaway expansion's memory stop (time and peak resident size),
#     under the least budget (VELMOR_MEMORY=256M);
#   - the largest programs whole (bench/whole_program_bench.sh): Linux 6.1
#     against cat, its reload and first screen, the scanner on one
#     processor, sqlite and a game against cflow, the data files' share.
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
cmake --build build-bench -j "${VELMOR_JOBS:-$(nproc)}"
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

echo "== programs: velmor against cflow -b --main=main, stage by stage"
# Each program in a folder of its own: the shipped example, generated
# programs and real ones (from /work/real when it is there). velmor runs
# with /BRIEF, as cflow -b prints each function's calls once; the reload
# is timed as a whole process that reloads and ends (its first screen
# follows at once: the viewer's start-up is timed below). The scan and
# expansion figures are in process (bench/stages_bench), on the full tree
# where it fits in the memory budget, else on the brief one.
programs=(examples 10000 100000 300000 1000000)
cflow_limit=${CFLOW_LIMIT:-60}  # seconds for cflow on a program past 500,000 lines
real_root=${VELMOR_REAL:-/work/real}
declare -A real_files=(
  [lua]="lua.c lapi.c lauxlib.c lbaselib.c lcode.c ldebug.c ldo.c ldump.c lfunc.c lgc.c linit.c llex.c lmem.c lobject.c lparser.c lstate.c lstring.c ltable.c lvm.c lundump.c"
  [zlib]="test/minigzip.c adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c"
  [bzip2]="bzip2.c blocksort.c bzlib.c compress.c crctable.c decompress.c huffman.c randtable.c"
  [chibicc]="main.c codegen.c hashmap.c parse.c preprocess.c strings.c tokenize.c type.c unicode.c"
)
for name in lua zlib bzip2 chibicc; do
  [ -d "$real_root/$name" ] && programs+=("$name")
done
table=()
table_row() { table+=("$(printf '%-22s %9s %10s %9s %9s %10s %10s %9s' "$@")"); }
table_row program lines "analysis" "vs cflow" reload "scan MB/s" "ns/node" "peak MB"
for program in "${programs[@]}"; do
  dir="$work/p-$program"
  mkdir -p "$dir"
  case "$program" in
    examples)
      cp examples/*.c examples/*.h "$dir"/
      files="calc.c lexer.c parser.c report.c"; runs=20 ;;
    [0-9]*)
      files=$("$bin/bench/program_generator" "$dir" "$program")
      case "$program" in 10000) runs=10 ;; 100000) runs=5 ;; *) runs=3 ;; esac ;;
    *)
      # The sources flat in one folder, as velmor names them.
      files=""
      for f in ${real_files[$program]}; do
        cp "$real_root/$program/$f" "$dir/"
        files+="${files:+ }$(basename "$f")"
      done
      cp "$real_root/$program"/*.h "$dir/" 2>/dev/null || true
      runs=10 ;;
  esac
  cd "$dir"
  lines=$(cat $files | wc -l)
  if [ "$lines" -lt 500000 ]; then
    measure "$runs" --prepare "find . -maxdepth 1 -name '*.dt[pl]' -delete" \
      -n "velmor /BRIEF on $program" "$bin/velmor $files /BRIEF" \
      -n "cflow on $program" "cflow -b --main=main $files"
    analysis=${means[0]} cflow_mean=${means[1]} cflow_bound=""
  else
    # cflow's time grows faster than the program: one run, cut off.
    measure "$runs" --prepare "find . -maxdepth 1 -name '*.dt[pl]' -delete" \
      -n "velmor /BRIEF on $program" "$bin/velmor $files /BRIEF"
    analysis=${means[0]} cflow_bound=""
    start=$(date +%s.%N)
    if timeout "$cflow_limit" cflow -b --main=main $files >/dev/null 2>&1; then
      cflow_mean=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
    else
      cflow_mean=$cflow_limit cflow_bound=">"
    fi
  fi
  "$bin/velmor" $files /BRIEF </dev/null >/dev/null 2>&1
  measure $((runs * 3)) -n "velmor reload on $program" "$bin/velmor $files /BRIEF"
  reload=${means[0]}
  rm -f ./*.dt[pl]
  /usr/bin/time -f '%M' -o "$work/peak" "$bin/velmor" $files /BRIEF </dev/null >/dev/null 2>&1 || true
  peak=$(tail -n 1 "$work/peak")
  stages=$("$bin/bench/stages_bench" $files 2>/dev/null || "$bin/bench/stages_bench" /BRIEF $files)
  scan=$(sed -n 's/.* scanned at \([0-9]*\) MB\/s.*/\1/p' <<<"$stages")
  per_node=$(sed -n 's/.* expanded at \([0-9.]*\) ns per node.*/\1/p' <<<"$stages")
  table_row "$program" "$lines" "$(awk -v s="$analysis" 'BEGIN { printf "%.1f ms", s * 1000 }')" \
    "$cflow_bound$(ratio "$cflow_mean" "$analysis")x" "$(awk -v s="$reload" 'BEGIN { printf "%.1f ms", s * 1000 }')" \
    "$scan" "$per_node" "$((peak / 1024))"
  row "analysis vs cflow, $program" "$cflow_bound$(ratio "$cflow_mean" "$analysis")x" "at least 100x"
  row "reload vs analysis, $program" "$(ratio "$analysis" "$reload")x" "at least 10x"
  row "reload to first screen, $program" "$(awk -v s="$reload" 'BEGIN { printf "%.1f ms", s * 1000 }')" "at most 15 ms"
  row "scanner, $program" "$scan MB/s" "at least 1000 MB/s on real C"
  row "expansion, $program" "$per_node ns/node" "at most 25 ns/node"
  cd "$root"
done
printf '%s\n' "${table[@]}"

echo "== /REFS: the analysis with references followed against without"
# The same folders as above; both runs with /BRIEF, data files removed
# before each run so that each analyses.
for program in 300000 lua zlib bzip2 chibicc; do
  dir="$work/p-$program"
  [ -d "$dir" ] || continue
  cd "$dir"
  files=$(ls ./*.c | xargs -n1 basename | tr '\n' ' ')
  measure 5 --prepare "find . -maxdepth 1 -name '*.dt[pl]' -delete" \
    -n "velmor /BRIEF on $program" "$bin/velmor $files /BRIEF /MANY" \
    -n "velmor /BRIEF /REFS on $program" "$bin/velmor $files /BRIEF /REFS /MANY"
  row "analysis with /REFS vs without, $program" "$(ratio "${means[1]}" "${means[0]}")x" "at most 1.2x"
  [ "$program" = 300000 ] &&
    row "/BRIEF /REFS analysis, 300000 lines" \
        "$(awk -v s="${means[1]}" 'BEGIN { printf "%.3f s", s }')" "well under 1 s"
  cd "$root"
done
refs_scan=$(sed -n 's/^scan with \/REFS: .*, \([0-9]*\)% more time$/\1/p' "$work/own.txt")
row "scanner with /REFS, generated 5 MB" "+$refs_scan%" "at most +30%"

echo "== start-up"
measure 200 -n "velmor --version" "$bin/velmor --version"
row "start-up, velmor --version" "$(awk -v s="${means[0]}" 'BEGIN { printf "%.2f ms", s * 1000 }')" "at most 0.9 ms"

echo "== srclines against wc -l and cloc"
bench/srclines_bench.sh "$bin/srclines" | tee "$work/srclines.txt"
for peer in "wc -l" cloc; do
  figure=$(awk -v p="$peer" '/^generated tree/ { on = 1; next } / tree: / { on = 0 }
    on && index($0, "srclines / " p " throughput:") { print $(NF - 4) }' "$work/srclines.txt")
  row "srclines vs $peer, generated 50 MB tree" "${figure}x" \
      "$([ "$peer" = cloc ] && echo "at least 50x" || echo "at least 0.5x")"
done
for tree in "one big file" "one 10 MB file" "one 1 MB file" "real"; do
  figure=$(awk -v t="$tree tree" 'index($0, t) == 1 { on = 1; next } /tree:/ { on = 0 }
    on && index($0, "srclines / wc -l throughput:") { print $(NF - 4) }' "$work/srclines.txt")
  case "$tree" in
    "one big file") label="one big file (50 MB)" target="at least 0.8x" ;;
    real) label="C headers (many small files)" target="at least 0.5x" ;;
    *) label=$tree target="at least 0.8x" ;;
  esac
  row "srclines vs wc -l, $label" "${figure}x" "$target"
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
(cd "$dir" && VELMOR_MEMORY=256M /usr/bin/time -f '%e %M' -o "$dir/usage" "$bin/velmor" r.c /NORECUR \
   </dev/null >/dev/null 2>"$dir/err" || true)
grep -q "Cannot allocate any more memory" "$dir/err" || echo "no memory stop: $(cat "$dir/err")"
# GNU time puts a line about the exit status (1 here) before the figures.
read -r seconds peak < <(tail -n 1 "$dir/usage")
row "runaway expansion, time to the memory stop" "$seconds s" "within 2 s"
row "runaway expansion, peak resident size" "$((peak / 1024)) MB" "within 256 MB"

echo "== The largest programs whole, beside their peers"
bench/whole_program_bench.sh "$bin" "$work" | tee "$work/whole.txt"

echo
echo "== Summary ($(nproc) processors, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo))"
printf '%-46s %14s   %s\n' "measure" "figure" "target"
printf '%s\n' "${summary[@]}"
