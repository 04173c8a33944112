#!/usr/bin/env bash
# Installs what building and running Pindrake needs on a Debian machine: the packages,
# the Japanese locale (code page 932 under Wine) and a Wine prefix outside the source tree.
# Safe to run again: every step checks first and says what it does.
set -euo pipefail

say() { printf '[setup] %s\n' "$*"; }

PACKAGES=(cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev clang
          g++-mingw-w64-x86-64 wine64 xvfb locales fonts-ipafont-gothic
          xdotool imagemagick x11-utils xclip fonts-wine)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  say "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
else
  say "packages present"
fi

if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  say "generating the ja_JP.UTF-8 locale"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
else
  say "locale ja_JP.UTF-8 present"
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"
marker="$WINEPREFIX/.pindrake-ready-1"
if [ ! -f "$marker" ]; then
  say "making the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  for f in "MS UI Gothic" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "MS Sans Serif" "MS Gothic" "MS PGothic"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$f" /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1
  done
  wineserver -w
  touch "$marker"
else
  say "Wine prefix present: $WINEPREFIX"
fi

# Window captions draw their buttons with the Marlett font. Debian's Wine 8 does not load
# the fonts that fonts-wine puts in /usr/share/wine/fonts, so without a copy in the prefix's
# own fonts folder the buttons show as the letters "0 1 r". Checked on every run, so
# that a prefix made before is mended too.
fonts_dir="$WINEPREFIX/drive_c/windows/Fonts"
if [ ! -f "$fonts_dir/marlett.ttf" ]; then
  say "copying Wine's Marlett font (caption buttons) into $fonts_dir"
  mkdir -p "$fonts_dir"
  cp /usr/share/wine/fonts/marlett.ttf "$fonts_dir/"
fi

# The tests run every Wine program inside one virtual desktop with a taskbar (its tray is
# where the icon is clicked), the same for every run whatever display there is.
if [ -n "${PINDRAKE_VIRTUAL_DESKTOP:-}" ]; then
  desktop_key='HKCU\Software\Wine\Explorer'
  if ! wine reg query "$desktop_key" /v Desktop 2>/dev/null | grep -q PdTest; then
    say "setting the virtual desktop PdTest (1024x768) for $WINEPREFIX"
    wine reg add "$desktop_key" /v Desktop /t REG_SZ /d PdTest /f >/dev/null 2>&1
    wine reg add "$desktop_key\\Desktops" /v PdTest /t REG_SZ /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
  fi
fi

# Leave no Wine server behind: the next one must start with the caller's display.
wineserver -w 2>/dev/null || true
