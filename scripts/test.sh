#!/usr/bin/env bash
# Sets up, builds, and runs every test: a plain build and one with the
# address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
scripts/build.sh
(cd build && ctest --output-on-failure -j "$jobs")
scripts/build.sh asan
(cd build-asan && ctest --output-on-failure -j "$jobs")
