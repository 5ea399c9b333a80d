#!/usr/bin/env bash
# Sets up, builds, and runs velmor on the sample program in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh plain velmor
cd examples
exec ../build/velmor calc.c lexer.c parser.c report.c "$@"
