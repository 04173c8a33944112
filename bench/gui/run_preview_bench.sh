#!/usr/bin/env bash
# The results window's preview pane under Wine (not part of the tests): its lines painted
# after a focus change, in a small file and near the 10,000,000th line of a 1 GB file; Page
# Down in a list of a million entries with the pane on; the list's memory at a million
# entries. With --before, the same figures of another build folder (an earlier commit built
# with -DPD_BENCH=ON, preview_bench_win.cpp and its CMake line copied in), side by side.
#
#   bash bench/gui/run_preview_bench.sh [--before BUILD_DIR] [--rounds N]
#
# The files are made once under bench/corpora/preview (about 1 GB).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
before="" rounds=3
while (($#)); do
  case "$1" in
    --before) before="$2"; shift ;;
    --rounds) rounds="$2"; shift ;;
    *) echo "usage: run_preview_bench.sh [--before BUILD_DIR] [--rounds N]" >&2; exit 2 ;;
  esac
  shift
done

corpus="$root/bench/corpora/preview"
mkdir -p "$corpus"
if [ ! -f "$corpus/big.txt" ]; then
  echo "[bench] making $corpus/big.txt (1 GB of lines of 99 bytes)" >&2
  python3 - "$corpus" <<'EOF'
import sys
out = sys.argv[1]
pad = ("abcdefghijklmnopqrstuvwxyz0123456789 " * 3)[:85]
hits = (9_999_995, 10_000_000)
with open(out + "/big.txt.tmp", "wb", buffering=1 << 24) as f:
    for start in range(1, 10_700_001, 100_000):
        f.write("".join("line %08d %s%s\n" % (n, pad, " needle" if n in hits else "")
                        for n in range(start, start + 100_000)).encode())
with open(out + "/small.txt", "wb") as f:
    f.write("".join("small line %d%s\r\n" % (n, " needle" if n in (20, 40) else "")
                    for n in range(1, 61)).encode())
EOF
  mv "$corpus/big.txt.tmp" "$corpus/big.txt"
fi

source bench/gui/bench_stage.sh preview_bench gui_search_bench
trap 'stop_wine_session' EXIT

big="$(winepath -w "$corpus/big.txt")" small="$(winepath -w "$corpus/small.txt")"
run() { { wine "$@" 2>/dev/null || true; } | tr -d '\r'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The file's pages in the cache first, as a user's second look at a hit finds them.
cat "$corpus/big.txt" >/dev/null
run build/winbench/bench/gui/preview_bench.exe --focus "$small" "$big"

builds=(build/winbench ${before:+"$before"})
echo
echo "| build | Page Down p50 / p99 (ms), median of $rounds | peak private at 1,000,000 entries (MB) | list memory at 1,000,000 (MB) |"
echo "|---|---|---|---|"
for build in "${builds[@]}"; do
  p50=() p99=() peak=() list=()
  for ((r = 0; r < rounds; ++r)); do
    line=$(run "$build/bench/gui/preview_bench.exe" --keys "$big")
    p50+=("$(sed -n 's/.*p50 \([0-9.]*\) ms.*/\1/p' <<<"$line")")
    p99+=("$(sed -n 's/.*p99 \([0-9.]*\) ms.*/\1/p' <<<"$line")")
    peak+=("$(sed -n 's/.*peak \([0-9.]*\) MB.*/\1/p' <<<"$line")")
    line=$(run "$build/bench/gui/gui_search_bench.exe" --million)
    list+=("$(sed -n 's/.*private memory +\([0-9.]*\) MB.*/\1/p' <<<"$line")")
  done
  echo "| $build | $(printf '%s\n' "${p50[@]}" | median) / $(printf '%s\n' "${p99[@]}" | median) |" \
       "$(printf '%s\n' "${peak[@]}" | median) | $(printf '%s\n' "${list[@]}" | median) |"
done
