#!/usr/bin/env bash
# Installs the build tree given as $1 (built as version $2) into a scratch
# prefix, as a user would with `cmake --install --prefix`, and checks what
# lands there: both programs run from bin/, both manual pages render with
# man -l without a warning, and the Debian package made by cpack holds the
# same files (the manual pages compressed, a copyright file and a
# changelog) with no error that lintian finds.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/velmor bin/srclines; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
cmp -s "$prefix/share/velmor/velmor.hlp" "$(dirname "$0")/../viewer/help/velmor.hlp" ||
  fail "share/velmor/velmor.hlp is not the help file"
for page in velmor srclines; do
  file=$prefix/share/man/man1/$page.1.gz
  [ -f "$file" ] || fail "share/man/man1/$page.1.gz is not installed"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
  text=$(MANWIDTH=80 MANPAGER=cat man -l "$file" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no $section section"
  done
done
MANWIDTH=80 MANPAGER=cat man -l "$prefix/share/man/man1/velmor.1.gz" | grep -q '^KEYS' ||
  fail "velmor.1 does not list the viewer's keys"

# The installed programs work from their new place.
out=$(cd "$scratch" && "$prefix/bin/velmor" --version)
[ "$out" = "velmor $2" ] || fail "installed velmor --version printed: $out"
out=$("$prefix/bin/srclines" --help)
grep -q '^Usage srclines' <<<"$out" || fail "installed srclines --help printed: $out"
out=$(printf 'int x;\n' | "$prefix/bin/srclines")
grep -q 'modules average 1 lines' <<<"$out" || fail "installed srclines printed: $out"

# The Debian package, where Debian's packaging tools are at hand.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null) ||
    fail "cpack -G DEB failed"
  deb=$(ls "$scratch"/package/*.deb)
  listing=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/velmor ./usr/bin/srclines ./usr/share/man/man1/velmor.1.gz \
           ./usr/share/man/man1/srclines.1.gz ./usr/share/velmor/velmor.hlp \
           ./usr/share/doc/velmor/copyright ./usr/share/doc/velmor/changelog.gz; do
    grep -q " $f\$" <<<"$listing" || fail "the package does not hold $f"
  done
  dpkg-deb -f "$deb" Depends | grep -q 'libc6' ||
    fail "the package names no libraries it depends on"
  # Debian's own checks, where lintian is installed: no errors.
  if command -v lintian >/dev/null; then
    errors=$(lintian --no-tag-display-limit "$deb" 2>/dev/null | grep '^E:' || true)
    [ -z "$errors" ] || fail "lintian finds errors in the package: $errors"
  fi
fi
echo "installed and packaged: ok"
