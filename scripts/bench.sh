#!/usr/bin/env bash
# Builds the benchmarks and prints their figures (nothing here is a test).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_BENCHMARKS=ON -DVELMOR_TESTS=OFF >/dev/null
cmake --build build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$OLDPWD/build-bench/bench/scanner_bench" && "$OLDPWD/build-bench/bench/expansion_bench" && "$OLDPWD/build-bench/bench/brief_bench" && "$OLDPWD/build-bench/bench/reload_bench" && "$OLDPWD/build-bench/bench/export_bench" && "$OLDPWD/build-bench/bench/list_windows_bench")
build-bench/bench/counter_bench examples
bench/srclines_bench.sh build-bench/srclines
