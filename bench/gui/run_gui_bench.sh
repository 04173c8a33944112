#!/usr/bin/env bash
# The program as users run it, under Wine: a tree search through the program's own search
# command and results window beside pdsearch.exe (the engine alone) under the same Wine, for
# each text, and the keys of a list of a million entries. Prints the tables with the ratios.
#
#   bash bench/gui/run_gui_bench.sh TREE [TEXT ...] [--before BUILD_DIR] [--rounds N]
#                                   [--stop-after SECONDS] [--no-keys]
#
# TREE is a Unix path (the Debian kernel tree, say: apt-get install linux-source-6.1, and
# unpack /usr/src/linux-source-6.1.tar.xz). The texts default to a rare and a common one.
# --before adds the same figures for another build folder's gui_search_bench.exe (an earlier
# commit built with -DPD_BENCH=ON), side by side in the same run. --rounds (3) sets how many
# runs each figure is the median of; --stop-after (10) when the × is clicked in the last
# text's run; --no-keys leaves out the million-entry list's keys.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
tree="${1:?usage: run_gui_bench.sh TREE [TEXT ...] [--before BUILD_DIR]}"
shift
texts=() before="" rounds=3 stop_after=10 keys=yes
while (($#)); do
  case "$1" in
    --before) before="$2"; shift ;;
    --rounds) rounds="$2"; shift ;;
    --stop-after) stop_after="$2"; shift ;;
    --no-keys) keys=no ;;
    *) texts+=("$1") ;;
  esac
  shift
done
((${#texts[@]})) || texts=(PM_RESUME return)

source bench/gui/bench_stage.sh gui_search_bench pdsearch
out=$(mktemp)
trap 'stop_wine_session; rm -f "$out"' EXIT

wtree="$(winepath -w "$tree")"
gui="build/winbench/bench/gui/gui_search_bench.exe"
engine="build/winbench/tools/pdsearch/pdsearch.exe"
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b - a) / 1e9 }'; }

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The tree search's figures from the program's line.
field() { sed -n "$1" <<<"$2"; }
gui_run() {  # BENCH_EXE TEXT [STOP_S] -> the program's line (empty when it failed)
  { wine "$1" "$wtree" "$2" ${3:+"$3"} 2>/dev/null || true; } | tr -d '\r'
}

# Under Wine one file system server serves every run, and its pace drifts from one minute to
# the next: each figure is the median of $rounds rounds, the program and pdsearch.exe taking
# turns within a round, after a warm-up run of each that fills the file cache.
printf '| text | entries | pdsearch.exe (s) | program (s) | program / pdsearch | window answer p50 / p99 (ms) | peak private (MB) |%s\n' \
  "${before:+ before (s) | before / pdsearch | before p99 (ms) |}"
printf '|---|---|---|---|---|---|---|%s\n' "${before:+---|---|---|}"
for text in "${texts[@]}"; do
  wine "$engine" --tree --text "$text" "$wtree" >/dev/null 2>&1 || true
  gui_run "$gui" "$text" >/dev/null
  engine_s=() gui_s=() p50=() p99=() peak=() before_s=() before_p99=()
  for ((r = 0; r < rounds; ++r)); do
    a=$(date +%s%N)
    wine "$engine" --tree --text "$text" "$wtree" >"$out" 2>/dev/null || true
    b=$(date +%s%N)
    entries=$(wc -l <"$out")
    engine_s+=("$(seconds "$a" "$b")")
    line=$(gui_run "$gui" "$text")
    gui_s+=("$(field 's/.* in \([0-9.]*\) s.*/\1/p' "$line")")
    p50+=("$(field 's/.*answered in p50 \([0-9.]*\) ms.*/\1/p' "$line")")
    p99+=("$(field 's/.*, p99 \([0-9.]*\) ms.*/\1/p' "$line")")
    peak+=("$(field 's/.*, peak \([0-9.]*\) MB.*/\1/p' "$line")")
    if [ -n "$before" ]; then
      line=$(gui_run "$before/bench/gui/gui_search_bench.exe" "$text")
      before_s+=("$(field 's/.* in \([0-9.]*\) s.*/\1/p' "$line")")
      before_p99+=("$(field 's/.*, p99 \([0-9.]*\) ms.*/\1/p' "$line")")
    fi
  done
  t_engine=$(printf '%s\n' "${engine_s[@]}" | median)
  t_gui=$(printf '%s\n' "${gui_s[@]}" | median)
  row="| $text | $entries | $t_engine | $t_gui | $(awk -v g="$t_gui" -v e="$t_engine" 'BEGIN { printf "%.2f", g / e }')"
  row+=" | $(printf '%s\n' "${p50[@]}" | median) / $(printf '%s\n' "${p99[@]}" | median) | $(printf '%s\n' "${peak[@]}" | median) |"
  if [ -n "$before" ]; then
    t_before=$(printf '%s\n' "${before_s[@]}" | median)
    row+=" $t_before | $(awk -v g="$t_before" -v e="$t_engine" 'BEGIN { printf "%.2f", g / e }') | $(printf '%s\n' "${before_p99[@]}" | median) |"
  fi
  echo "$row"
done

# The × during the last (the common) text's run, clicked well into it.
echo
echo "| the × clicked ${stop_after} s into the run of \"${texts[-1]}\" | box after (ms) | run's end after (ms) |"
echo "|---|---|---|"
for build in "build/winbench" ${before:+"$before"}; do
  line=$(gui_run "$build/bench/gui/gui_search_bench.exe" "${texts[-1]}" "$stop_after")
  echo "| $build | $(field 's/.*its box after \([-0-9.]*\) ms.*/\1/p' "$line") | $(field "s/.*the run's end after \([-0-9.]*\) ms.*/\1/p" "$line") |"
done
if [ "$keys" = yes ]; then
  echo
  { wine "$gui" --keys 2>/dev/null || echo "(the keys' run failed)"; } | tr -d '\r'
fi
