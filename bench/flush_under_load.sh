#!/usr/bin/env bash
# How long a batch waits for its flush to disk while another program has
# much unwritten data on the same file system: a one-file and a 2,000-file
# --in-place, each timed quiet and right after `dd` has left 1,500 MB
# unwritten in the page cache (no conv=fsync). A flush of the whole file
# system (syncfs) waits for that data; an fsync() of each file does not.
#
#   bench/flush_under_load.sh BINARY [BINARY...]     (Release builds)
#
# Give the build of the parent commit as a second BINARY for before and
# after figures. Runs in a folder on the disk under test (default: a new
# one in the current folder; WORK=DIR to choose).
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 BINARY [BINARY...]" >&2
  exit 2
fi
work=${WORK:-$(mktemp -d -p .)}
trap 'rm -rf "$work"' EXIT
pages=2000
megabytes=${MEGABYTES:-1500}

# Fills the folder with the pages, uncompressed.
fill() {
  rm -rf "$work/pages" && mkdir -p "$work/pages"
  for ((k = 0; k < pages; k++)); do
    printf '<p>page  %d</p>\r\n<div>  text  </div>\n' "$k" >"$work/pages/p$k.html"
  done
  printf '<p>one  page</p>\r\n' >"$work/one.html"
  sync
}

# Seconds for one run of the command in $@.
timed() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

# Leaves $megabytes MB unwritten in the page cache, as a program that
# writes a big file does.
load() {
  rm -f "$work/big"
  sync
  dd if=/dev/zero of="$work/big" bs=1M count="$megabytes" status=none
}

for binary in "$@"; do
  echo "== $binary"
  for run in quiet loaded; do
    fill
    [ "$run" = loaded ] && load
    one=$(timed "$binary" -q --in-place "$work/one.html")
    [ "$run" = loaded ] && load
    many=$(timed "$binary" -q --in-place "$work"/pages/*.html)
    printf '%-7s one file %6.3f s   %d files %6.3f s\n' "$run" "$one" "$pages" "$many"
  done
  rm -f "$work/big"
done
