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

say "Windows build (mingw-w64) of the program and its library"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/win -j "$(nproc)" --target Pindrake Webvisit

exe="$root/build/win/src/app/Pindrake.exe"
if [ ! -f "$exe" ]; then
  say "built; the program itself is not part of this build yet"
  exit 0
fi

# Where the tray icon is on the screen, as "X Y": the taskbar is the child of the Wine
# desktop window that spans its bottom edge, and the program's icon is the rightmost one
# in it, 11 pixels from the right and halfway down (as the tests click it). Waits until
# the program has its window; fails when no desktop shows up.
tray_icon_point() {
  local desk="" child x y w h abs_x abs_y
  for _ in $(seq 1 300); do
    desk=$(xdotool search --name '^Pindrake - Wine desktop$' 2>/dev/null | head -n 1) || true
    [ -n "$desk" ] && xdotool search --class '^pindrake\.exe$' >/dev/null 2>&1 && break
    desk=""
    sleep 0.1
  done
  [ -n "$desk" ] || return 1
  read -r abs_x abs_y w h < <(window_box "$desk")
  local bar="$desk" bar_h=20
  # A child line: 0xa00009 (has no name): ("explorer.exe" "explorer.exe")  1024x20+0+748  +0+748
  while read -r child x y cw ch; do
    if [ "$x" -eq 0 ] && [ "$cw" -eq "$w" ] && [ $((y + ch)) -eq "$h" ] && [ "$ch" -lt 100 ]; then
      bar="$child"; bar_h="$ch"
    fi
  done < <(xwininfo -children -id "$desk" |
           sed -nE 's/^ *(0x[0-9a-f]+) .* ([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+) .*/\1 \4 \5 \2 \3/p')
  if [ "$bar" != "$desk" ]; then
    read -r abs_x abs_y w h < <(window_box "$bar")
  else
    abs_y=$((abs_y + h - bar_h)); h=$bar_h
  fi
  echo "$((abs_x + w - 11)) $((abs_y + h / 2))"
}
# "X Y WIDTH HEIGHT" of an X window, X and Y on the screen.
window_box() {
  xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2}
    END {print x+0, y+0, w+0, h+0}'
}

if [ -z "${DISPLAY:-}" ]; then
  start_virtual_display
  # Wine's desktop lingers a moment after the program: let it go before its display does.
  trap 'wineserver -w 2>/dev/null || true; stop_virtual_display' EXIT
  say "no display: started a virtual one at DISPLAY=$DISPLAY"
  say "look at it with:  DISPLAY=$DISPLAY import -window root /tmp/pindrake.png"
fi
say "starting Pindrake on the virtual desktop 'Pindrake' (1024x768); end it from its menu (終わる)"
# The program runs in the foreground (Ctrl-C reaches it); its icon is looked for beside it.
(
  if point=$(tray_icon_point); then
    say "right-click the tray icon with:  DISPLAY=$DISPLAY xdotool mousemove $point click 3"
  else
    say "no Wine desktop window showed up: the tray icon is at its bottom right"
  fi
) &
finder=$!
status=0
wine explorer /desktop=Pindrake,1024x768 "$exe" || status=$?
kill "$finder" 2>/dev/null || true
wait "$finder" 2>/dev/null || true
exit "$status"
