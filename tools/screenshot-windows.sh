#!/usr/bin/env bash
# Takes docs/window-windows.png: starts the Win32 window under wine on Xvfb,
# types a source and a target, presses Alt+P and photographs the window
# after the run.
#
#   tools/screenshot-windows.sh [BUILD_DIR]      (default: build-windows)
#
# BUILD_DIR is the mingw-w64 build that ./test.sh makes. The picture is
# taken in a wine prefix of its own (BUILD_DIR/wineprefix-x11), with wine's
# X11 driver, wine drawing the frame itself (not a window manager), and
# the Tahoma and Marlett fonts wine ships, so that the window looks as on
# Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
tools/install-packages.sh xvfb xdotool imagemagick wine64 wine fonts-wine
app="$build/app/win32/velmar-html-compressor.exe"
[ -f "$app" ] || { echo "build the Windows window first (./test.sh)" >&2; exit 1; }
app=$(realpath "$app")

display=:58
Xvfb "$display" -screen 0 640x400x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display WINEDEBUG=-all
export WINEPREFIX
WINEPREFIX=$(realpath -m "$build/wineprefix-x11")
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1

wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1 || true
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf \
  /usr/share/wine/fonts/marlett.ttf "$fonts/"

# The names the picture shows: short and plain, on drive C:.
site="$WINEPREFIX/drive_c/site"
rm -rf "$site"
mkdir -p "$site"
cp examples/sample.html "$site/sample.html"

xdotool mousemove 630 390  # away from the window: no tooltip in the picture
wine "$app" &
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "^Velmar HTML Compressor$" 2>/dev/null | head -n 1) &&
    [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1
xdotool windowfocus --sync "$window"
# The focus starts in Source File; Tab goes on to Target File.
xdotool type --delay 20 'C:\site\sample.html'
xdotool key Tab
xdotool type --delay 20 'C:\site\sample.min.html'
xdotool key alt+p
for _ in $(seq 50); do
  [ -s "$site/sample.min.html" ] && break
  sleep 0.2
done
[ -s "$site/sample.min.html" ] || { echo "no target was written" >&2; exit 1; }
sleep 1
mkdir -p docs
import -window "$window" docs/window-windows.png
echo "wrote docs/window-windows.png"
