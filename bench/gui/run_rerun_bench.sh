#!/usr/bin/env bash
# 再検索 in the results window beside the same tree search from the menu, under Wine (both
# in one gui_rerun_bench run, taking turns); with --before, also the menu's tree search of
# this build beside another build's (an earlier commit built with -DPD_BENCH=ON), taking
# turns, so that the bar and the status line are seen to cost the menu's search nothing.
#
#   bash bench/gui/run_rerun_bench.sh TREE [TEXT] [--before BUILD_DIR] [--rounds N]
#
# TREE is a Unix path (the kernel tree, say); TEXT a rare one (PM_RESUME); N (5) the runs
# each median is of.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
tree="${1:?usage: run_rerun_bench.sh TREE [TEXT] [--before BUILD_DIR] [--rounds N]}"
shift
text=PM_RESUME before="" rounds=5
while (($#)); do
  case "$1" in
    --before) before="$2"; shift ;;
    --rounds) rounds="$2"; shift ;;
    *) text="$1" ;;
  esac
  shift
done

source bench/gui/bench_stage.sh gui_rerun_bench gui_search_bench
trap 'stop_wine_session' EXIT
wtree="$(winepath -w "$tree")"

wine build/winbench/bench/gui/gui_rerun_bench.exe "$wtree" "$text" "$rounds" 2>/dev/null | tr -d '\r'

if [ -n "$before" ]; then
  median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  seconds() { { wine "$1/bench/gui/gui_search_bench.exe" "$wtree" "$text" 2>/dev/null || true; } |
              tr -d '\r' | sed -n 's/.* in \([0-9.]*\) s.*/\1/p'; }
  seconds build/winbench >/dev/null  # a warm-up of each
  seconds "$before" >/dev/null
  now=() was=()
  for ((r = 0; r < rounds; ++r)); do
    now+=("$(seconds build/winbench)")
    was+=("$(seconds "$before")")
  done
  n=$(printf '%s\n' "${now[@]}" | median)
  b=$(printf '%s\n' "${was[@]}" | median)
  printf '\n| menu tree search of %s | before (s) | now (s) | now / before |\n|---|---|---|---|\n' "$text"
  printf '| median of %d | %s | %s | %s |\n' "$rounds" "$b" "$n" "$(awk -v a="$n" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
  printf 'each round, before / now (s):'
  for ((r = 0; r < rounds; ++r)); do printf ' %s/%s' "${was[r]}" "${now[r]}"; done
  printf '\n'
fi
