#!/usr/bin/env bash
# Builds Pindrake and starts it under Wine on a virtual desktop with a taskbar, so its
# notification-area icon can be seen and right-clicked. Without a display it starts a
# virtual one and says how to look at it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
say() { printf '[run] %s\n' "$*"; }

bash scripts/setup.sh
source scripts/wine-env.sh
source scripts/xvfb.sh

say "Windows build (mingw-w64)"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/win -j "$(nproc)"

exe="$root/build/win/src/app/Pindrake.exe"
if [ ! -f "$exe" ]; then
  say "built; the program itself is not part of this build yet"
  exit 0
fi

if [ -z "${DISPLAY:-}" ]; then
  start_virtual_display
  say "no display: started a virtual one at DISPLAY=$DISPLAY"
  say "look at it with:  DISPLAY=$DISPLAY import -window root /tmp/pindrake.png"
  say "right-click the tray icon (bottom right) with:  DISPLAY=$DISPLAY xdotool mousemove X Y click 3"
fi
say "starting Pindrake on the virtual desktop 'Pindrake' (1024x768); end it from its menu (終わる)"
exec wine explorer /desktop=Pindrake,1024x768 "$exe"
