#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, when it
# is missing. Safe to run again.
set -euo pipefail

packages=(cmake g++ clang libclang-rt-dev ninja-build libgtest-dev libgmock-dev libbenchmark-dev
          libncurses-dev tmux nlohmann-json3-dev graphviz)
# The install test renders the manual pages, makes the Debian package and
# has lintian check it.
packages+=(man-db dpkg-dev lintian)
# The page of --export html is tested in Debian's chromium, driven by the
# npm package puppeteer-core (export/page/package.json) under Node.js.
packages+=(chromium nodejs)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
# Node.js from some sources brings npm with it; Debian's comes apart.
if ! command -v npm >/dev/null 2>&1; then
  echo "Installing: npm"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq npm
fi
# The browser test's npm packages, as the committed lock file pins them.
page=export/page
if [ ! -f "$page/node_modules/.package-lock.json" ] ||
   [ "$page/package-lock.json" -nt "$page/node_modules/.package-lock.json" ]; then
  echo "Installing the npm packages of $page"
  (cd "$page" && npm ci --no-audit --no-fund --loglevel=error)
fi
