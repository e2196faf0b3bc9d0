#!/usr/bin/env bash
# Time on pages built to make a tokenizer look back or forward too far:
# nesting, runs of comments, unclosed tags. Each at two sizes: the second
# should take about twice as long, not four times.
#
#   bench/hostile_pages.sh [BINARY]    (default: build-rel's htmlcompress)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build-rel/cli/htmlcompress}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A pages=(
  [svg-end-tags]="'<svg>' + '<g>' * n + '</x>' * n"
  [island-divs]="'<svg>' + '<desc><div>' * n + '</desc>' * n"
  [empty-comments]="'<p>x' + '<!---->' * n + ' y'"
  [webbot-comments]="'<p>x' + '<!--webbot a-->' * n + ' y'"
  [unclosed-metas]="'<x ' + '<meta ' * n + '>'"
  [deep-divs]="'<table><tr><td>' + '<div>' * n + '</td> <!--c-->a'"
)
printf "%-16s %10s %10s\n" page "n=100000" "n=200000"
for name in "${!pages[@]}"; do
  row=$(printf "%-16s" "$name")
  for n in 100000 200000; do
    python3 -c "import sys; n = $n; sys.stdout.write(${pages[$name]})" >"$work/page.html"
    /usr/bin/time -f "%e" -o "$work/time" "$binary" --options max "$work/page.html" >/dev/null
    row+=$(printf " %9ss" "$(cat "$work/time")")
  done
  echo "$row"
done
