#!/usr/bin/env bash
# Makes the README's screenshots again: runs the walk-through of every menu entry against
# the real program under Wine and keeps the pictures it takes in docs/screenshots, then
# opens the settings dialog the way a user does and keeps it as docs/settings-dialog.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
export PINDRAKE_WINEPREFIX="${PINDRAKE_TEST_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/pindrake/wineprefix-test}"
export PINDRAKE_VIRTUAL_DESKTOP=1
bash scripts/setup.sh
source scripts/wine-env.sh
source scripts/xvfb.sh
source scripts/wine-desktop.sh
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/win -j "$(nproc)" --target Pindrake Webvisit record_args walkthrough_tests
mkdir -p docs/screenshots
start_virtual_display
trap 'wineserver -k 2>/dev/null || true; stop_virtual_display' EXIT
wineserver -k 2>/dev/null || true  # one left running would still serve an older display
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
# The program as a user has it, unzipped to a folder of its own and started from there:
# the folder chooser and the save dialog show that folder, not the source tree. One run
# at a time uses it.
app_dir=/tmp/Pindrake
exec 9>/tmp/Pindrake.lock
flock 9
rm -rf "$app_dir"
mkdir -p "$app_dir"
cp build/win/src/app/Pindrake.exe build/win/src/app/Webvisit.dll "$app_dir/"
(cd "$app_dir" &&
  PD_SHOTS_DIR="$root/docs/screenshots" \
  PD_RECORDER="$root/build/win/tests/record_args.exe" \
  PINDRAKE_EXE="$app_dir/Pindrake.exe" \
    wine "$root/build/win/tests/walkthrough/walkthrough_tests.exe")
# The pictures are crops of the display: keep no trace of its larger canvas in them.
mogrify +repage docs/screenshots/*.png
echo "screenshots in docs/screenshots:"
ls docs/screenshots

# The id of the first X window whose name matches, waited for up to $2 seconds.
wait_window() {
  local id
  for _ in $(seq 1 $(($2 * 10))); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "[shots] no window named $1 within $2 s" >&2
  return 1
}
# The settings dialog with an editor, a hot key and width-and-kana chosen: the results
# window is opened from the icon's menu (the last entries: バージョン情報, 終わる, 設定,
# 結果ウインドウ) and dragged down, since the dialog opens centred on it, then the
# dialog from its context menu (設定, key T). The picture is taken once it stops changing.
settings_shot() {
  local key='HKCU\Software\VORLEN\Pindrake\Settings' point results dialog="" x y w h shot last=""
  wine reg add "$key" /v EditorKind /t REG_SZ /d 1 /f >/dev/null 2>&1
  wine reg add "$key" /v EditorProgram /t REG_SZ /d 'C:\Program Files\sakura\sakura.exe' /f >/dev/null 2>&1
  wine reg add "$key" /v HotKey /t REG_SZ /d $((0x0650)) /f >/dev/null 2>&1  # Ctrl+Alt+P
  wine reg add "$key" /v FoldWidthKana /t REG_SZ /d 1 /f >/dev/null 2>&1
  (cd "$app_dir" && wine Pindrake.exe </dev/null >/dev/null 2>&1 &)
  point=$(tray_icon_point PdTest) || { echo "[shots] the icon did not show up" >&2; return 1; }
  printf 'Pindrake' | xclip -selection clipboard 2>/dev/null  # no word when the display ends
  # shellcheck disable=SC2086
  xdotool mousemove $point click 3 sleep 1 key Up Up Up Up Return
  results=$(wait_window '^けっか$' 10) || return 1
  # Dragged by its caption until it has moved (a drag before it is up is lost).
  read -r x y w h < <(window_box "$results")
  local top=$y
  for _ in 1 2 3; do
    sleep 1
    xdotool mousemove $((x + 300)) $((y + 12)) mousedown 1 mousemove $((x + 300)) $((y + 100)) \
      mousemove $((x + 300)) $((top + 312)) mouseup 1
    sleep 0.5
    read -r x y w h < <(window_box "$results")
    [ "$y" -ne "$top" ] && break
  done
  [ "$y" -ne "$top" ] || { echo "[shots] the results window could not be moved" >&2; return 1; }
  # The context menu may not have come when its key is pressed: then again, three times.
  for _ in 1 2 3; do
    xdotool mousemove $((x + 300)) $((y + 100)) click 3 sleep 1 key t
    dialog=$(wait_window '^Pindrake 設定$' 5 2>/dev/null) && break
    xdotool key Escape
  done
  [ -n "$dialog" ] || { echo "[shots] the settings dialog did not come" >&2; return 1; }
  shot=$(mktemp --suffix=.png)
  for _ in $(seq 1 20); do
    sleep 0.5
    read -r x y w h < <(window_box "$dialog")
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shot"
    [ "$x$y" = "$last" ] && cmp -s "$shot" "$shot.last" && break
    last="$x$y"; cp "$shot" "$shot.last"
  done
  if [ "$y" -lt 0 ]; then
    echo "[shots] the settings dialog is off the screen" >&2; rm -f "$shot" "$shot.last"; return 1
  fi
  cp "$shot" docs/settings-dialog.png; rm -f "$shot" "$shot.last"
  xdotool key Escape
}
status=0
settings_shot || { status=1; echo "[shots] docs/settings-dialog.png left as it was" >&2; }
wineserver -k 2>/dev/null || true
wine reg delete 'HKCU\Software\VORLEN\Pindrake' /f >/dev/null 2>&1 || true
rm -rf "$app_dir"
[ "$status" -eq 0 ] && echo "and docs/settings-dialog.png"
exit "$status"
