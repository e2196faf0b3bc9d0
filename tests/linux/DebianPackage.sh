#!/usr/bin/env bash
# The Debian package as a user gets it: the files it installs, the
# packages it depends on, stripped programs that run from where they are
# unpacked, gzipped man pages, and no error from lintian.
#
#   tests/linux/DebianPackage.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
fail() { echo "Debian package: $*" >&2; exit 1; }

expected="./usr/bin/htmlcompress
./usr/bin/velmar-html-compressor
./usr/share/applications/velmar-html-compressor.desktop
./usr/share/doc/velmar-html-compressor/README.md
./usr/share/doc/velmar-html-compressor/changelog.gz
./usr/share/doc/velmar-html-compressor/copyright
./usr/share/icons/hicolor/32x32/apps/velmar-html-compressor.png
./usr/share/icons/hicolor/scalable/apps/velmar-html-compressor.svg
./usr/share/man/man1/htmlcompress.1.gz
./usr/share/man/man1/velmar-html-compressor.1.gz
./usr/share/pixmaps/velmar-html-compressor.xpm"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$files" = "$expected" ] || fail "files differ:
$(diff <(echo "$expected") <(echo "$files") || true)"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libqt6widgets6 libgumbo1; do
  [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
version=$(dpkg-deb -f "$deb" Version)
for program in htmlcompress velmar-html-compressor; do
  binary="$work/usr/bin/$program"
  ! readelf -S "$binary" | grep -q '\.symtab\|\.debug_' || fail "$program is not stripped"
  [ "$("$binary" --version)" = "$program $version" ] || fail "$program --version"
  zcat "$work/usr/share/man/man1/$program.1.gz" | grep -q "Velmar HTML Compressor $version" ||
    fail "the man page of $program has another version"
done
printf '<p>a  b</p>\n' >"$work/page.html"
"$work/usr/bin/htmlcompress" "$work/page.html" "$work/page.min.html"
[ "$(cat "$work/page.min.html")" = "<p>a b</p>" ] || fail "the packaged htmlcompress"
grep -q '^Exec=velmar-html-compressor %f$' \
  "$work/usr/share/applications/velmar-html-compressor.desktop" || fail "desktop entry"

if command -v lintian >/dev/null; then
  findings=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian: $findings"
fi
echo "Debian package: files, dependencies, programs and lintian as expected"
