#!/usr/bin/env bash
# Analyses every .c file under a folder on its own (velmor /MANY /BRIEF, in
# a scratch directory of its own, VELMOR_JOBS at a time) and lists the files
# whose braces do not balance however their #if branches are read, with the
# line velmor names. Ends with a count; status 1 when any file is listed.
#   scripts/scan_each_file.sh FOLDER [VELMOR]
set -euo pipefail
folder="$(cd "${1:?usage: scripts/scan_each_file.sh FOLDER [VELMOR]}" && pwd)"
velmor="$(realpath "${2:-$(dirname "$0")/../build/velmor}")"
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
(cd "$folder" && find . -name '*.c' -type f | sed 's|^\./||' | sort) > "$list"
export folder velmor
xargs -P "${VELMOR_JOBS:-8}" -n 100 bash -c '
  scratch="$(mktemp -d)"
  for f in "$@"; do
    (cd "$scratch" && "$velmor" /MANY /BRIEF "$folder/$f" </dev/null 2>/dev/null) |
      grep -o "Unmatched braces in .* near line [0-9]*" | head -n 1 || true
    find "$scratch" -mindepth 1 -delete
  done
  rmdir "$scratch"' _ < "$list" > "$list.out"
files=$(wc -l < "$list")
bad=$(wc -l < "$list.out")
sort "$list.out"
rm -f "$list.out"
echo "$files files, $bad whose braces do not balance"
[ "$bad" -eq 0 ]
