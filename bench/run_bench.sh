#!/usr/bin/env bash
# Benchmarks the search engine (pdsearch) against ripgrep, ugrep and grep on corpora it
# builds under bench/corpora. Every output goes to bench/results; the hits are compared
# as (path, line, column) sets before any ratio is printed. Not part of the tests.
#   bash bench/run_bench.sh [--small]     (--small: a part of the source tree, a 256 MB file)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
corpora="$root/bench/corpora"
results="$root/bench/results"
mkdir -p "$corpora" "$results"
say() { printf '[bench] %s\n' "$*" >&2; }
small=0
[ "${1:-}" = "--small" ] && small=1
threads="${PD_BENCH_THREADS:-$(nproc)}"

need=()
command -v rg >/dev/null || need+=(ripgrep)
command -v ugrep >/dev/null || need+=(ugrep)
command -v python3 >/dev/null || need+=(python3)
ls /usr/src/linux-source-*.tar.xz >/dev/null 2>&1 || need+=(linux-source)
if [ ${#need[@]} -gt 0 ]; then
  say "installing ${need[*]}"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" xz-utils >/dev/null
fi

say "building pdsearch and decode_bench (Release)"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPD_BENCH=ON >/dev/null
cmake --build "$root/build/bench" --target pdsearch decode_bench >/dev/null
pdsearch="$root/build/bench/tools/pdsearch/pdsearch"

src="$corpora/linux"
if [ ! -d "$src" ]; then
  say "unpacking the Debian linux-source tree"
  mkdir -p "$src.tmp"
  tar -xf /usr/src/linux-source-*.tar.xz -C "$src.tmp"
  mv "$src.tmp"/linux-source-* "$src" && rmdir "$src.tmp"
fi
if [ ! -d "$corpora/sjis" ]; then
  say "making the Shift-JIS CRLF tree and its UTF-8 twin"
  python3 "$root/bench/make_corpora.py" "$src" "$corpora" trees >&2
fi
[ -d "$corpora/small" ] || { say "making 100,000 small files"; python3 "$root/bench/make_corpora.py" "$src" "$corpora" small; }
[ -f "$corpora/big.txt" ] || { say "making the 1 GB file"; python3 "$root/bench/make_corpora.py" "$src/drivers" "$corpora" big; }
[ -d "$corpora/aaa" ] || { say "making the pathological files"; python3 "$root/bench/make_corpora.py" "$src" "$corpora" aaa; }
tree="$src"
if [ "$small" = 1 ]; then tree="$src/drivers"; fi

# best of two runs, in seconds
timeit() {
  local out="$1"; shift
  local best=""
  for _ in 1 2; do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >"$out" 2>"$out.err" || true
    t1=$(date +%s.%N)
    local d
    d=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$d < $best" | bc -l)" = 1 ]; then best=$d; fi
  done
  printf '%.3f' "$best"
}
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

table="$results/table.txt"
{
  echo "threads: $threads   tree: $tree ($(find "$tree" -type f | wc -l) files, $(du -sh "$tree" | cut -f1))"
  echo "sjis tree: $(find "$corpora/sjis" -type f | wc -l) files, $(du -sh "$corpora/sjis" | cut -f1); small: $(find "$corpora/small" -type f | wc -l) files; big: $(du -h "$corpora/big.txt" | cut -f1)"
  printf '%-34s %9s %9s %9s %9s %9s %10s %10s  %s\n' case ours rg rg-sort ugrep grep ours/rg ours/rgsort check
} >"$table"

run_case() {  # name path rg-extra pdsearch-args... -- text
  local name="$1" path="$2" rgextra="$3" text="$4" pdextra="$5"
  local o="$results/$name"
  local tours trg trs tug tgr check
  # shellcheck disable=SC2086
  tours=$(timeit "$o.ours" "$pdsearch" --threads "$threads" $pdextra --text "$text" "$path")
  # shellcheck disable=SC2086
  trg=$(timeit "$o.rg" rg -j "$threads" -uuu -a -F --vimgrep $rgextra -e "$text" "$path")
  # shellcheck disable=SC2086
  trs=$(timeit "$o.rgsort" rg --sort path -uuu -a -F --vimgrep $rgextra -e "$text" "$path")
  local ugi="" gri=""
  case "$rgextra" in *-i*) ugi="-i"; gri="-i";; esac
  # shellcheck disable=SC2086
  tug=$(timeit "$o.ugrep" ugrep -J "$threads" -r -a -F -n -k -u --hidden $ugi -e "$text" "$path")
  # shellcheck disable=SC2086
  tgr=$(timeit "$o.grep" grep -r -H -a -F -n $gri -e "$text" "$path")
  check="rg: $(python3 "$root/bench/compare_hits.py" vimgrep "$o.ours" "$o.rg" 2>&1 | head -1 || true)"
  check="$check | ugrep: $(python3 "$root/bench/compare_hits.py" vimgrep "$o.ours" "$o.ugrep" --lines-only 2>&1 | head -1 || true)"
  check="$check | grep: $(python3 "$root/bench/compare_hits.py" grep "$o.ours" "$o.grep" 2>&1 | head -1 || true)"
  printf '%-34s %9s %9s %9s %9s %9s %10s %10s  %s\n' "$name" "$tours" "$trg" "$trs" "$tug" "$tgr" \
    "$(ratio "$tours" "$trg")" "$(ratio "$tours" "$trs")" "$check" >>"$table"
  say "$name done"
}

# Warm the page cache once.
cat $(find "$tree" "$corpora/sjis" -type f | head -200000) >/dev/null 2>&1 || true
cases="${PD_BENCH_CASES:-tree-rare tree-common tree-ignore-case small-files sjis-tree utf8-twin big-file pathological decode}"
want() { case " $cases " in *" $1 "*) return 0;; esac; return 1; }
want tree-rare && run_case tree-rare "$tree" "" "EXPORT_SYMBOL_NS_GPL" "--tree"
want tree-common && run_case tree-common "$tree" "" "return" "--tree"
want tree-ignore-case && run_case tree-ignore-case "$tree" "-i" "mutex_lock" "--tree --ignore-case"
want small-files && run_case small-files "$corpora/small" "" "needle_rare" "--tree"
want sjis-tree && run_case sjis-tree "$corpora/sjis" "-E shift_jis" "検索文字列" "--tree"
want utf8-twin && run_case utf8-twin "$corpora/utf8" "" "検索文字列" "--tree"
want big-file && run_case big-file "$corpora/big.txt" "" "EXPORT_SYMBOL_GPL" "--file"

# Pathological overlapping text: time(2N) / time(N) for our matcher.
if want pathological; then
aaa=$(printf 'a%.0s' $(seq 1 190))
tn=$(timeit "$results/aaa-n.ours" "$pdsearch" --file --text "$aaa" "$corpora/aaa/n.txt")
t2n=$(timeit "$results/aaa-2n.ours" "$pdsearch" --file --text "$aaa" "$corpora/aaa/2n.txt")
echo "pathological (200 a per line, 190 a searched): N $tn s, 2N $t2n s, 2N/N $(ratio "$t2n" "$tn")" >>"$table"
fi

# Shift-JIS decoding: the table against the platform converter.
want decode && "$root/build/bench/bench/decode_bench" --benchmark_format=csv >"$results/decode.csv" 2>/dev/null || true
tbl=$(awk -F, '/TableDecoder/ {print $3}' "$results/decode.csv")
plat=$(awk -F, '/PlatformConverter/ {print $3}' "$results/decode.csv")
[ -n "$tbl" ] && [ -n "$plat" ] && echo "Shift-JIS decoding: table $tbl ms, platform converter $plat ms, speed-up $(ratio "$plat" "$tbl")" >>"$table"
cat "$table"
