#!/usr/bin/env bash
# The program as users run it, under Wine: a tree search through the program's own search
# command and results window beside pdsearch.exe (the engine alone) under the same Wine, for
# each text, and the keys of a list of a million entries. Prints the tables with the ratios.
#
#   bash bench/gui/run_gui_bench.sh TREE [TEXT ...] [--before BUILD_DIR]
#
# TREE is a Unix path (the Debian kernel tree, say: apt-get install linux-source-6.1, and
# unpack /usr/src/linux-source-6.1.tar.xz). The texts default to a rare and a common one.
# --before adds the same figures for another build folder's gui_search_bench.exe (an earlier
# commit built with -DPD_BENCH=ON), side by side in the same run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
tree="${1:?usage: run_gui_bench.sh TREE [TEXT ...] [--before BUILD_DIR]}"
shift
texts=() before=""
while (($#)); do
  case "$1" in
    --before) before="$2"; shift ;;
    *) texts+=("$1") ;;
  esac
  shift
done
((${#texts[@]})) || texts=(PM_RESUME return)

export PINDRAKE_WINEPREFIX="${PINDRAKE_BENCH_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/pindrake/wineprefix-bench}"
source scripts/wine-stage.sh
cmake -S . -B build/winbench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPD_BENCH=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/winbench --target gui_search_bench pdsearch >/dev/null
start_wine_session
out=$(mktemp)
trap 'stop_wine_session; rm -f "$out"' EXIT

wtree="$(winepath -w "$tree")"
gui="build/winbench/bench/gui/gui_search_bench.exe"
engine="build/winbench/tools/pdsearch/pdsearch.exe"
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b - a) / 1e9 }'; }

# Each figure after a warm-up run of its own, so the file cache is the same for both.
printf '| text | entries | pdsearch.exe (s) | program (s) | program / pdsearch | window answers meanwhile |%s\n' \
  "${before:+ before (s) | before / pdsearch |}"
printf '|---|---|---|---|---|---|%s\n' "${before:+---|---|}"
for text in "${texts[@]}"; do
  wine "$engine" --tree --text "$text" "$wtree" >/dev/null 2>&1 || true
  a=$(date +%s%N)
  wine "$engine" --tree --text "$text" "$wtree" >"$out" 2>/dev/null || true
  b=$(date +%s%N)
  entries=$(wc -l <"$out")
  t_engine=$(seconds "$a" "$b")
  line=$(wine "$gui" "$wtree" "$text" 2>/dev/null | tr -d '\r')
  t_gui=$(sed -n 's/.* in \([0-9.]*\) s.*/\1/p' <<<"$line")
  answer=$(sed -n 's/.*answered in \(p50 [0-9.]* ms, p99 [0-9.]* ms\).*/\1/p' <<<"$line")
  row="| $text | $entries | $t_engine | $t_gui | $(awk -v g="$t_gui" -v e="$t_engine" 'BEGIN { printf "%.2f", g / e }') | $answer |"
  if [ -n "$before" ]; then
    line=$(wine "$before/bench/gui/gui_search_bench.exe" "$wtree" "$text" 2>/dev/null | tr -d '\r')
    t_before=$(sed -n 's/.* in \([0-9.]*\) s.*/\1/p' <<<"$line")
    row+=" $t_before | $(awk -v g="$t_before" -v e="$t_engine" 'BEGIN { printf "%.2f", g / e }') |"
  fi
  echo "$row"
done
echo
wine "$gui" --keys 2>/dev/null | tr -d '\r'
