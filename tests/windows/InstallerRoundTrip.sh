#!/usr/bin/env bash
# The Windows installer under wine, as a user would meet it: installs
# silently, every file of the ZIP beside it is installed, the installed
# htmlcompress.exe compresses the sample page to the
# bytes the Linux build gives, "Open with" and the Start menu entry are
# there; the uninstaller then removes all of it: files, folders, shortcuts,
# registry keys. (A silent install leaves PATH alone; the installer's
# options page offers to add bin\ to it.)
#
#   tests/windows/InstallerRoundTrip.sh INSTALLER ZIP LINUX_HTMLCOMPRESS
#
# Runs in a wine prefix of its own, made and removed here.
set -euo pipefail
installer=$(realpath "$1")
zip=$(realpath "$2")
linux_htmlcompress=$(realpath "$3")
cd "$(dirname "$0")/../.."

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# winemenubuilder would copy the Start menu into this machine's own menus.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
wineboot -i >/dev/null 2>&1
wineserver -w

# Everything the prefix's registry says about the product.
ours() {
  wineserver -w
  grep -i -A2 'velmar' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" || true
}
fail() { echo "installer round trip: $*" >&2; exit 1; }
[ -z "$(ours)" ] || fail "the new prefix already knows the product"

wine "$installer" /S
wineserver -w
folder="$WINEPREFIX/drive_c/Program Files/Velmar HTML Compressor"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmar HTML Compressor"
# The ZIP holds the same files under one folder of its own (programs
# stripped apart, so their headers' time stamps differ).
for file in $(unzip -Z1 "$zip" | grep -v '/$' | cut -d/ -f2-); do
  [ -f "$folder/$file" ] || fail "not installed: $file"
  [ "$(unzip -p "$zip" "*/$file" | wc -c)" = "$(wc -c <"$folder/$file")" ] ||
    fail "installed $file differs from the ZIP's"
done
[ -f "$folder/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$menu/Velmar HTML Compressor.lnk" ] || fail "no Start menu entry"
wine reg query 'HKLM\Software\Classes\Applications\velmar-html-compressor.exe\SupportedTypes' |
  grep -q '\.ephtm' || fail "no Open with entry for the HTML file types"

cp examples/sample.html "$work/sample.html"
wine "$folder/bin/htmlcompress.exe" "$work/sample.html" "$work/windows.min.html"
"$linux_htmlcompress" "$work/sample.html" "$work/linux.min.html"
cmp "$work/windows.min.html" "$work/linux.min.html" || fail "the installed program differs"
wine "$folder/bin/velmar-html-compressor.exe" --version >"$work/version" 2>&1 || true

wine "$folder/Uninstall.exe" /S
wineserver -w
[ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
[ ! -e "$menu" ] || fail "left behind: $(find "$menu")"
left=$(ours)
[ -z "$left" ] || fail "left in the registry: $left"
echo "installer round trip: installed, compressed the same bytes, uninstalled without a trace"
