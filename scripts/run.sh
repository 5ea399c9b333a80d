#!/usr/bin/env bash
# Sets up, builds velmor and srclines, and runs velmor on the sample program
# in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh plain velmor srclines
cd examples
exec ../build/velmor calc.c lexer.c parser.c report.c "$@"
