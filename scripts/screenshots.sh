#!/usr/bin/env bash
# Makes the README's screenshots again: runs the walk-through of every menu entry against
# the real program under Wine and keeps the pictures it takes in docs/screenshots.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
export PINDRAKE_WINEPREFIX="${PINDRAKE_TEST_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/pindrake/wineprefix-test}"
export PINDRAKE_VIRTUAL_DESKTOP=1
bash scripts/setup.sh
source scripts/wine-env.sh
source scripts/xvfb.sh
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/win -j "$(nproc)"
mkdir -p docs/screenshots
start_virtual_display
trap 'wineserver -k 2>/dev/null || true; stop_virtual_display' EXIT
wineserver -k 2>/dev/null || true  # one left running would still serve an older display
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
PD_SHOTS_DIR="$root/docs/screenshots" \
PD_RECORDER="$root/build/win/tests/record_args.exe" \
PINDRAKE_EXE="$root/build/win/src/app/Pindrake.exe" \
  wine build/win/tests/walkthrough/walkthrough_tests.exe
echo "screenshots in docs/screenshots:"
ls docs/screenshots
