#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, when it
# is missing. Safe to run again.
set -euo pipefail

packages=(cmake g++ clang libclang-rt-dev ninja-build libgtest-dev libgmock-dev libbenchmark-dev
          libncurses-dev tmux nlohmann-json3-dev graphviz)
# The install test renders the manual pages, makes the Debian package and
# has lintian check it.
packages+=(man-db dpkg-dev lintian)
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
