#!/usr/bin/env bash
# Builds into build/ (or build-asan/ with "asan" as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-plain}"
case "$kind" in
  asan) dir=build-asan; flags=(-DVELMOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  *)    dir=build;      flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
