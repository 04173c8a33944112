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
source scripts/wine-desktop.sh

say "Windows build (mingw-w64) of the program and its library"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/win -j "$(nproc)" --target Pindrake Webvisit

exe="$root/build/win/src/app/Pindrake.exe"
if [ ! -f "$exe" ]; then
  say "built; the program itself is not part of this build yet"
  exit 0
fi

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

if ! point=$(tray_icon_point Pindrake); then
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
