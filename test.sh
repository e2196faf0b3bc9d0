#!/usr/bin/env bash
# Builds everything with warnings as errors (into build-test/) and runs the
# whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh cmake g++ make pkg-config libcli11-dev libgumbo-dev qt6-base-dev \
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev g++-mingw-w64-x86-64-posix \
  wine64 wine fonts-wine python3 nsis unzip dpkg-dev lintian faketime

jobs=$(nproc)

# The main build: everything, warnings as errors. Its scans run byte by
# byte (the fallback for machines without SSE2); the sanitizer, fuzz and
# Windows builds below test the SSE2 scans.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DHTMLCOMPRESS_WERROR=ON \
  -DHTMLCOMPRESS_PORTABLE_SCAN=ON >/dev/null
cmake --build build-test -j "$jobs"

# The engine, the command and their tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer: any read or write past the text fails a test.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHTMLCOMPRESS_WERROR=ON \
  -DHTMLCOMPRESS_SANITIZE=ON -DHTMLCOMPRESS_BUILD_APP=OFF -DHTMLCOMPRESS_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target engine_tests verify_tests cli_tests compress_fuzz \
  htmlcompress

(cd build-test && ctest --output-on-failure -j "$jobs")
echo "== under AddressSanitizer and UndefinedBehaviorSanitizer"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs")

# The Debian package, from a Release build as users get it.
echo "== Debian package"
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DHTMLCOMPRESS_WERROR=ON \
  -DHTMLCOMPRESS_BUILD_TESTS=OFF -DHTMLCOMPRESS_BUILD_BENCH=OFF >/dev/null
cmake --build build-package -j "$jobs"
rm -f build-package/*.deb
(cd build-package && cpack -G DEB >/dev/null)
tests/linux/DebianPackage.sh build-package/*.deb

# The fuzz targets under libFuzzer for a short, fixed number of runs from
# the seed corpus, with a fixed seed. libFuzzer still varies a run a little
# with timing: a failure here is a real finding, printed with its input
# (docs/HACKING.md tells how to run them for longer, with new seeds).
echo "== libFuzzer, 20,000 runs per target"
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHTMLCOMPRESS_LIBFUZZER=ON \
  -DHTMLCOMPRESS_BUILD_APP=OFF -DHTMLCOMPRESS_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target compress_fuzz invariants_fuzz quotes_gumbo_fuzz \
  compress_gumbo_fuzz
for target in compress_fuzz invariants_fuzz quotes_gumbo_fuzz compress_gumbo_fuzz; do
  corpus=$(mktemp -d)
  cp fuzz/corpus/* "$corpus"
  log="$corpus.log"
  if ! build-fuzz/fuzz/$target -seed=1 -runs=20000 -max_len=4096 -dict=fuzz/html.dict \
    "$corpus" >"$log" 2>&1; then
    # What the target printed, the stack and the input that failed.
    grep -v '^#\|NEW_FUNC' "$log" | tail -n 40
    echo "$target failed" >&2
    exit 1
  fi
  tail -n 1 "$log"
  rm -rf "$corpus" "$log"
done

# The Windows build of the engine, the command, the engine tests and the
# Win32 window, cross-compiled with mingw-w64 and run under wine.
echo "== Windows build under wine"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DHTMLCOMPRESS_WERROR=ON -DHTMLCOMPRESS_BUILD_APP=ON \
  -DHTMLCOMPRESS_BUILD_BENCH=OFF -DHTMLCOMPRESS_BUILD_VERIFY=OFF >/dev/null
cmake --build build-windows -j "$jobs" --target htmlcompress engine_tests window_steps_tests \
  velmar-html-compressor window_selftest
# winemenubuilder would copy Start menu entries into this machine's menus.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all \
  WINEDLLOVERRIDES="winemenubuilder.exe=d"
# wine's null graphics driver: windows work without a screen (and without
# an X server).
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
# A new prefix's wineserver may still be shutting down: wait for it, so that
# the tests start their own (else one may lose its connection to it).
wineserver -w
# One server for every run below, until the script ends: a server that
# shuts down between two runs may reset the next run's connection to it.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine build-windows/tests/engine_tests.exe --gtest_brief=1
wine build-windows/tests/window_steps_tests.exe --gtest_brief=1
tests/windows/CommandUnderWine.sh build-windows/cli/htmlcompress.exe build-test/cli/htmlcompress

# The window program answers --version on the standard output it is given,
# and a usage error with exit status 2, though it has no console.
window=build-windows/app/win32/velmar-html-compressor.exe
version=$(sed -n 's/^project(VelmarHTMLCompressor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
answer=$(wine "$window" --version)
if [ "$answer" != "velmar-html-compressor $version" ]; then
  echo "velmar-html-compressor.exe --version said '$answer'" >&2
  exit 1
fi
status=0
wine "$window" --no-such-option 2>/dev/null || status=$?
if [ "$status" -ne 2 ]; then
  echo "velmar-html-compressor.exe --no-such-option exited with $status, not 2" >&2
  exit 1
fi

# The window itself, driven through its messages: made at the system's DPI
# of 96, then of 192 (the DPI wine gives every window). The file dialogs
# list the drives, and wine says on standard error that the root folder's
# (Z:) has no label; that line is no test result.
echo "== the Win32 window under wine, at 96 and 192 DPI"
for dpi in 96 192; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  wine build-windows/tests/window_selftest.exe --gtest_brief=1 --expect-dpi="$dpi" \
    2> >(grep -v "FS volume label and serial are not available" >&2)
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null

# The installer and the ZIP for Windows, and the installer's round trip.
rm -f build-windows/*.exe build-windows/*.zip
(cd build-windows && cpack -G "NSIS;ZIP" >/dev/null)
unzip -Z1 build-windows/*-win64.zip | grep -q '/bin/velmar-html-compressor.exe$'
tests/windows/InstallerRoundTrip.sh build-windows/*-win64.exe build-windows/*-win64.zip \
  build-package/cli/htmlcompress
