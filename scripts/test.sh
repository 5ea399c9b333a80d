#!/usr/bin/env bash
# Sets up, builds, and runs every test in three builds: a plain one (GCC),
# one with the address and undefined-behaviour sanitizers, and a Clang
# Release build; then runs each fuzz target once over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# VELMOR_JOBS caps the parallel jobs (on a shared machine); all cores by default.
jobs=${VELMOR_JOBS:-$(nproc)}
# The page's browser test runs here; it may skip only outside this command.
export VELMOR_REQUIRE_BROWSER=1
for kind in plain asan clang; do
  case "$kind" in
    plain) dir=build ;;
    *)     dir=build-$kind ;;
  esac
  echo "== $kind build ($dir)"
  scripts/build.sh "$kind"
  # No tests at all (GoogleTest missing) is a failure, not a pass.
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs")
done
echo "== fuzz targets over their seeds (build-fuzz)"
scripts/fuzz.sh 0
