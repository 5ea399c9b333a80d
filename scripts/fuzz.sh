#!/usr/bin/env bash
# Builds the fuzz targets (Clang's libFuzzer with the address and
# undefined-behaviour sanitizers) in build-fuzz/ and runs all of them side
# by side for the given number of seconds each (default 60), from seed
# corpora in fuzz/corpus/ (the scanner and the line counter also start from
# examples/; the scanner's two gears from the scanner's seeds). What a run
# learns is kept in build-fuzz/corpus/ for the next.
#
#   scripts/fuzz.sh [seconds]    fuzz; 0 seconds: the smoke run, every
#                                target once over its seeds, no fuzzing
#
# A crash, leak, hang (over 10 s for one input) or memory blow-up is written
# to build-fuzz/findings/TARGET/ and makes the exit status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [seconds]" >&2; exit 2 ;;
esac
scripts/setup.sh
targets=(scanner scanner_gears data_file command_file line_counter key_decoder)
dir=build-fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_FUZZ=ON -DVELMOR_TESTS=OFF \
      -DVELMOR_WERROR=ON >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "${t}_fuzz"); done
cmake --build "$dir" "${build_targets[@]}"

# Longest input per target: sources and texts past one chunk or block of
# their readers, terminal input that fits in a pipe.
declare -A max_len=([scanner]=70000 [scanner_gears]=70000 [data_file]=70000 [command_file]=4096
                    [line_counter]=40000 [key_decoder]=4096)
seeds() {
  case "$1" in
    scanner_gears) echo fuzz/corpus/scanner; echo examples ;;
    scanner|line_counter) echo "fuzz/corpus/$1"; echo examples ;;
    *) echo "fuzz/corpus/$1" ;;
  esac
}
# A smaller quarantine keeps six sanitized processes within memory.
export ASAN_OPTIONS="quarantine_size_mb=64:${ASAN_OPTIONS:-}"

logs="$dir/fuzz-logs"
mkdir -p "$logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$dir/findings/$t" "$dir/corpus/$t"
  common=(-close_fd_mask=1 -timeout=10 -rss_limit_mb=2048
          "-max_len=${max_len[$t]}" "-artifact_prefix=$dir/findings/$t/")
  mapfile -t dirs < <(seeds "$t")
  if [ "$seconds" -eq 0 ]; then
    "$dir/fuzz/${t}_fuzz" "${common[@]}" -runs=0 "${dirs[@]}" \
      >"$logs/$t.log" 2>&1 &
  else
    "$dir/fuzz/${t}_fuzz" "${common[@]}" "-max_total_time=$seconds" \
      -print_final_stats=1 "$dir/corpus/$t" "${dirs[@]}" \
      >"$logs/$t.log" 2>&1 &
  fi
  pids+=($!)
done

status=0
printf '%-14s %12s %8s  %s\n' target runs corpus result
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=clean; else result="FINDING (see $logs/$t.log)"; status=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log" | tail -1)
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\).*\(INITED\|DONE\).*/\1/p' "$logs/$t.log" | tail -1)
  corpus=$(find "$dir/corpus/$t" -type f | wc -l)
  if [ "$seconds" -eq 0 ]; then
    mapfile -t dirs < <(seeds "$t")
    corpus=$(find "${dirs[@]}" -type f | wc -l)
  fi
  printf '%-14s %12s %8s  %s\n' "$t" "${runs:-?}" "$corpus" "$result"
done
exit "$status"
