# Sourced by the scripts: the environment that runs Pindrake and its tests under Wine.
# PINDRAKE_WINEPREFIX picks the prefix; it is kept outside the source tree.
export WINEPREFIX="${PINDRAKE_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/pindrake/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
# The Japanese locale makes Wine's ANSI code page 932 (Shift-JIS).
export LANG=ja_JP.UTF-8
unset LC_ALL
