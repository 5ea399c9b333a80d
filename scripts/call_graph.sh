#!/usr/bin/env bash
# Draws the call graph of the sample program in examples/ as
# examples-call-graph.svg beside the README, and a part of it (what
# parse_line calls, two levels deep) as docs/examples-part.svg: velmor's
# DOT export, laid out by Graphviz; and its page (--export html) after a
# search for factor, as docs/examples-page.png, taken in headless chromium. Sets up and builds first; the analysis runs in a scratch
# directory, so examples/ gets no data files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh plain velmor
root=$(pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/* "$scratch"
(cd "$scratch" && "$root/build/velmor" --export dot calc.c lexer.c parser.c report.c 2>/dev/null) \
  | dot -Tsvg -o examples-call-graph.svg
(cd "$scratch" && "$root/build/velmor" --export dot --from parse_line --depth 2 \
  calc.c lexer.c parser.c report.c 2>/dev/null) | dot -Tsvg -o docs/examples-part.svg
(cd "$scratch" && "$root/build/velmor" --export html calc.c lexer.c parser.c report.c 2>/dev/null \
  > page.html)
node export/page/screenshot.js "$scratch/page.html" factor docs/examples-page.png
echo "Wrote examples-call-graph.svg, docs/examples-part.svg and docs/examples-page.png"
