#!/usr/bin/env bash
# Holds the scanner's two gears to each other on a real program: every .c
# file under DIR is analysed with /MANY and the switches given, once in the
# fast gear and once in the byte-at-a-time gear (VELMOR_SCAN_GEAR=bytes);
# the reports, both data files and the JSON export of each must be the same
# byte for byte. The data files are moved out of DIR after each run.
#
#   scripts/compare_scan_gears.sh VELMOR DIR [switch ...]
#
# Exit status 0 when the gears agree, 1 when they differ.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: scripts/compare_scan_gears.sh VELMOR DIR [switch ...]" >&2; exit 2; }
velmor=$(realpath "$1")
dir=$2
shift 2
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$dir"
{ echo /MANY; printf '%s\n' "$@"; find . -name '*.c' -type f | sed 's|^\./||' | LC_ALL=C sort; } \
  >"$work/cmd"
files=$(grep -c '\.c$' "$work/cmd")
# Moves the data files a run wrote (newer than the mark) into $1.
collect() {
  mkdir -p "$1"
  find . -newer "$work/mark" -type f -name '*.dt[pl]' -exec mv {} "$1/" \;
}
for gear in runs bytes; do
  touch "$work/mark"
  sleep 1
  start=$(date +%s.%N)
  VELMOR_SCAN_GEAR=$gear "$velmor" "@$work/cmd" </dev/null >"$work/$gear.report" 2>&1 || true
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
  collect "$work/$gear"
  VELMOR_SCAN_GEAR=$gear "$velmor" --export json "@$work/cmd" </dev/null \
    >"$work/$gear/export.json" 2>/dev/null || true
  collect "$work/$gear/again"
  echo "$gear gear: $files files, analysed in $seconds s; $(ls "$work/$gear" | grep -c dt) data files," \
    "$(wc -c <"$work/$gear/export.json") bytes of JSON"
done
status=0
for f in $(cd "$work/runs" && ls); do
  [ -f "$work/runs/$f" ] || continue
  if cmp -s "$work/runs/$f" "$work/bytes/$f"; then
    echo "same: $f ($(wc -c <"$work/runs/$f") bytes)"
  else
    echo "DIFFERENT: $f"; status=1
  fi
done
# The report names no gear: it must be the same too, but for the memory in
# use, which is the process's own (its code and buffers) and the timing.
mask() { sed -e 's/core used = *[0-9]*K/core used = K/; s/core used: *[0-9]*K/core used: K/' "$1" | grep -v -i second; }
if diff <(mask "$work/runs.report") <(mask "$work/bytes.report") >/dev/null; then
  echo "same: the report"
else
  echo "DIFFERENT: the report"; status=1
fi
exit "$status"
