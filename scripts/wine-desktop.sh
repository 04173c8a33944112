# Sourced: where things are on a Wine virtual desktop, for scripts that click and shoot
# it with xdotool and ImageMagick on its X display.
# "X Y WIDTH HEIGHT" of an X window, X and Y on the screen.
window_box() {
  xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2}
    END {print x+0, y+0, w+0, h+0}'
}
# Where the tray icon is on the Wine desktop NAME, as "X Y" on the screen: the taskbar is
# the child of the desktop window that spans its bottom edge, and the program's icon is
# the rightmost one in it, 11 pixels from the right and halfway down (as the tests click
# it). Waits up to 30 s for the icon to be drawn there (the bar's right end is one plain
# colour until then); fails when it is not.
tray_icon_point() {
  local name="$1" desk="" child x y w h cw ch abs_x abs_y
  for _ in $(seq 1 300); do
    desk=$(xdotool search --name "^$name - Wine desktop\$" 2>/dev/null | head -n 1) || true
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
