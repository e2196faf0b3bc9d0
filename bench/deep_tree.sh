#!/usr/bin/env bash
# htmlcompress --recursive over chains of 1,000, 2,000 and 4,000 nested
# folders with one small page each: time and peak memory (GNU time).
#
#   bench/deep_tree.sh BINARY [BINARY...]    (default: build-rel's)
#
# Give the build of the parent commit as a second BINARY for before and
# after figures. DEPTHS="1000 2000" for other depths; make_site comes
# from build-rel (MAKE_SITE=PATH for another).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- build-rel/cli/htmlcompress
make_site=${MAKE_SITE:-build-rel/bench/make_site}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for depth in ${DEPTHS:-1000 2000 4000}; do
  rm -rf "$work/site"
  "$make_site" --chain "$work/site" "$depth"
  for binary in "$@"; do
    rm -rf "$work/dist"
    /usr/bin/time -f "%e %M" -o "$work/time" "$binary" -q -r "$work/site" "$work/dist"
    read -r seconds kilobytes <"$work/time"
    printf 'depth %5d  %6.2f s  %5d MB  %s\n' "$depth" "$seconds" $((kilobytes / 1024)) "$binary"
  done
done
