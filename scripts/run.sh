#!/usr/bin/env bash
# Builds Pindrake and starts it under Wine on a virtual desktop with a taskbar, so its
# notification-area icon can be seen and right-clicked; returns once the icon is up and
# prints how to look at it, click it, put text on its clipboard and end it. Without a
# display it starts a virtual one, which lasts as long as the program's Wine does.
#   bash scripts/run.sh          build, start (ending an earlier run first), return
#   bash scripts/run.sh --stop   end the program, its Wine processes and that display
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
say() { printf '[run] %s\n' "$*"; }

case "${1:-}" in
  ""|--stop) ;;
  *) echo "usage: bash scripts/run.sh [--stop]" >&2; exit 2 ;;
esac

source scripts/wine-env.sh
# What a run leaves for the next one and for --stop: its display, and the Xvfb it started.
state="$WINEPREFIX/pindrake-run.state"
log="$WINEPREFIX/pindrake-run.log"

# The pid of the Xvfb a run started, when that process is still an Xvfb.
own_xvfb() {
  local pid
  pid=$(sed -n 's/^xvfb=//p' "$state" 2>/dev/null) || true
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] && echo "$pid"
}
stop_run() {
  [ -f "$state" ] || return 0
  local pid
  pid=$(own_xvfb) || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -f "$state"
}

if [ "${1:-}" = --stop ]; then
  if [ -f "$state" ]; then
    stop_run
    say "ended Pindrake and its Wine processes in $WINEPREFIX"
  else
    say "no run of Pindrake to end in $WINEPREFIX"
  fi
  exit 0
fi
if [ -f "$state" ]; then
  say "ending the earlier run first"
  stop_run
fi

bash scripts/setup.sh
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

# "X Y WIDTH HEIGHT" of an X window, X and Y on the screen.
window_box() {
  xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2}
    END {print x+0, y+0, w+0, h+0}'
}
# Where the tray icon is on the screen, as "X Y": the taskbar is the child of the Wine
# desktop window that spans its bottom edge, and the program's icon is the rightmost one
# in it, 11 pixels from the right and halfway down (as the tests click it). Waits up to
# 30 s for the icon to be drawn there (the bar's right end is one plain colour until
# then); fails when it is not.
tray_icon_point() {
  local desk="" child x y w h cw ch abs_x abs_y
  for _ in $(seq 1 300); do
    desk=$(xdotool search --name '^Pindrake - Wine desktop$' 2>/dev/null | head -n 1) || true
    [ -n "$desk" ] && break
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
  local px=$((abs_x + w - 11)) py=$((abs_y + h / 2)) colours
  for _ in $(seq 1 300); do
    colours=$(import -window root -crop "16x16+$((px - 8))+$((py - 8))" -format '%k' info: 2>/dev/null) || true
    [ "${colours:-1}" -gt 1 ] && { echo "$px $py"; return 0; }
    sleep 0.1
  done
  return 1
}

started_xvfb=""
if [ -z "${DISPLAY:-}" ]; then
  start_virtual_display
  started_xvfb="$PD_XVFB_PID"
  say "no display: started a virtual one at DISPLAY=$DISPLAY"
fi
printf 'display=%s\nxvfb=%s\n' "$DISPLAY" "$started_xvfb" >"$state"
# A Wine server left from before would still serve the display it started with.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

say "starting Pindrake on the virtual desktop 'Pindrake' (1024x768)"
# The program and its Wine live on after this script, their output in the log; Wine's
# desktop lingers a moment after the program, and the display this run started goes
# when the whole of that Wine (its server) has ended, however the program was ended.
wine explorer /desktop=Pindrake,1024x768 "$exe" </dev/null >"$log" 2>&1 &
if [ -n "$started_xvfb" ]; then
  (
    sleep 5  # the server is up well before the desktop
    wineserver -w 2>/dev/null || true
    if [ "$(own_xvfb)" = "$started_xvfb" ]; then
      kill "$started_xvfb" 2>/dev/null || true
      rm -f "$state"
    fi
  ) </dev/null >/dev/null 2>&1 &
fi

if ! point=$(tray_icon_point); then
  say "the program's icon did not show up within 30 s; Wine's output is in $log"
  stop_run
  exit 1
fi
# Screenshot and click commands name the display, so they work from any terminal.
say "Pindrake is running in the Wine prefix $WINEPREFIX; its output goes to $log"
say "look at the display:        DISPLAY=$DISPLAY import -window root /tmp/pindrake.png"
say "put text on its clipboard:  printf '検索テスト' | DISPLAY=$DISPLAY xclip -selection clipboard"
say "read the clipboard back:    DISPLAY=$DISPLAY xclip -selection clipboard -o"
say "right-click the icon:       DISPLAY=$DISPLAY xdotool mousemove $point click 3"
say "end it:                     bash scripts/run.sh --stop   (or 終わる in its menu)"
