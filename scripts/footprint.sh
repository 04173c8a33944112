#!/usr/bin/env bash
# Pindrake's footprint, measured under Wine: the sizes of Pindrake.exe and Webvisit.dll,
# the program's private memory when idle in the tray, and the time from its start to the
# icon being registered, beside a bare tray program's. (Figures from Wine, not from Windows.)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
export PINDRAKE_WINEPREFIX="${PINDRAKE_TEST_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/pindrake/wineprefix-test}"
export PINDRAKE_VIRTUAL_DESKTOP=1
bash scripts/setup.sh >/dev/null
source scripts/wine-env.sh
source scripts/xvfb.sh
cmake -S . -B build/winbench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPD_BENCH=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/winbench --target Pindrake Webvisit footprint_sizes footprint bare_tray >/dev/null
start_virtual_display
trap 'wineserver -k 2>/dev/null || true; stop_virtual_display' EXIT
wineserver -k 2>/dev/null || true  # one left running would still serve an older display
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
# The sizes as the build wrote them (build/<dir>/footprint.txt).
cat build/winbench/footprint.txt
# Pindrake and a program that only registers a tray icon, in turn under the same Wine.
wine build/winbench/bench/gui/footprint.exe "$(winepath -w build/winbench/src/app/Pindrake.exe)" \
  "${PD_FOOTPRINT_RUNS:-5}" "$(winepath -w build/winbench/bench/gui/bare_tray.exe)" 2>/dev/null
