#!/usr/bin/env bash
# htmlcompress.exe under wine against the Linux build, as a Windows user
# would run it: the bytes through a pipe equal the bytes through files
# (CR LF, a lone LF and a byte 0x1A pass untouched), names beyond ASCII in
# a single page and in a mirror, and wildcards that cmd.exe leaves to the
# program.
#
#   tests/windows/CommandUnderWine.sh WINDOWS_HTMLCOMPRESS LINUX_HTMLCOMPRESS
#
# Needs WINEPREFIX set to a prefix of its own.
set -euo pipefail
windows=$(realpath "$1")
linux=$(realpath "$2")
fail() { echo "htmlcompress.exe under wine: $*" >&2; exit 1; }
# Wine hands the program its arguments as the locale spells them.
export LANG=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '<p>a  b</p>\r\n<pre>x\n\ny</pre>\n\x1a after the byte 26\r\n\r\n<em>end</em>\n' >page.html

# Standard input and output are binary streams.
wine "$windows" <page.html >pipe.win
"$linux" <page.html >pipe.linux
cmp pipe.win pipe.linux || fail "a page through a pipe differs from the Linux build's"
wine "$windows" page.html -o file.win
cmp pipe.win file.win || fail "a page through a pipe differs from the same page through files"

# Names beyond ASCII: one page, and a mirror of folders and files.
cp page.html "Übersicht 日本.html"
wine "$windows" "Übersicht 日本.html" "résumé.html" || fail "a page named beyond ASCII"
cmp résumé.html pipe.linux || fail "the page named beyond ASCII"
mkdir -p café/naïve
cp page.html café/index.html
cp page.html "café/naïve/ü.htm"
printf 'body { }\n' >"café/naïve/stîle.css"
wine "$windows" -r café dïst.win || fail "a mirror of names beyond ASCII"
"$linux" -r café dïst.linux
diff -r dïst.win dïst.linux || fail "the mirror of names beyond ASCII differs"

# Wildcards in --in-place and --out-dir, any letter case; one that matches
# nothing is named.
mkdir site
cp page.html site/a.html
cp page.html site/B.HTML
cp page.html site/keep.txt
wine "$windows" --in-place 'site\*.html' || fail "--in-place with a wildcard"
cmp site/a.html pipe.linux && cmp site/B.HTML pipe.linux || fail "the wildcard's files"
cmp site/keep.txt page.html || fail "a file the wildcard does not match was changed"
wine "$windows" --out-dir out 'site\b.ht?l' || fail "--out-dir with a wildcard"
[ "$(ls out)" = "B.HTML" ] || fail "--out-dir with 'b.ht?l' wrote: $(ls out)"
status=0
wine "$windows" --in-place 'site\*.none' 2>errors || status=$?
[ "$status" = 1 ] && grep -q "no file matches 'site\\\\\*.none'" errors ||
  fail "a wildcard that matches nothing: status $status, $(cat errors)"

# This build has no --verify, and its help does not offer it.
! wine "$windows" --help | grep -q -- --verify || fail "--help offers --verify"
echo "htmlcompress.exe under wine: pipes, names beyond ASCII and wildcards as on Linux"
