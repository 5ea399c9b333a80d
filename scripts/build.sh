#!/usr/bin/env bash
# Builds into build/ (plain, GCC), build-asan/ ("asan": address and
# undefined-behaviour sanitizers) or build-clang/ ("clang": Clang, Release,
# with the benchmarks, so that they keep building).
# Names after the kind are the targets to build (all when none is named).
# Warnings are errors here. VELMOR_JOBS caps the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-plain}"
shift || true
case "$kind" in
  asan)  dir=build-asan;  flags=(-DVELMOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  clang) dir=build-clang; flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DVELMOR_BENCHMARKS=ON) ;;
  plain) dir=build;       flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  *) echo "usage: scripts/build.sh [plain|asan|clang] [target ...]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja -DVELMOR_WERROR=ON "${flags[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "${VELMOR_JOBS:-$(nproc)}" "${targets[@]}"
