#!/usr/bin/env bash
# Benchmarks the search engine (pdsearch) against ripgrep and against the I/O floor, on
# corpora it builds under bench/corpora. Every output goes to bench/results. The hits are
# first compared as (path, line, column) sets; then the runs of every row are interleaved,
# repeated, and their medians printed side by side with the ratio and its target.
# Not part of the tests.
#   bash bench/run_bench.sh [--small]   (--small: drivers/net of linux, sjis, eucjp and
#                                        utf16, and a 256 MB file instead of the whole
#                                        trees and 1 GB)
# PD_BENCH_THREADS (8), PD_BENCH_RUNS (5; 3 with --small), PD_BENCH_EXTRA=1 (also the
# other cases: many small files, the UTF-8 twin, ugrep and grep, pathological, decoding),
# PD_BENCH_ONLY (an extended regular expression: only the rows whose label it matches).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
corpora="$root/bench/corpora"
results="$root/bench/results"
mkdir -p "$corpora" "$results"
say() { printf '[bench] %s\n' "$*" >&2; }
small=0
[ "${1:-}" = "--small" ] && small=1
threads="${PD_BENCH_THREADS:-8}"
runs="${PD_BENCH_RUNS:-$([ "$small" = 1 ] && echo 3 || echo 5)}"
extra="${PD_BENCH_EXTRA:-0}"

need=()
command -v rg >/dev/null || need+=(ripgrep)
command -v python3 >/dev/null || need+=(python3)
command -v bc >/dev/null || need+=(bc)
[ "$extra" = 1 ] && { command -v ugrep >/dev/null || need+=(ugrep); }
ls /usr/src/linux-source-*.tar.xz >/dev/null 2>&1 || need+=(linux-source)
if [ ${#need[@]} -gt 0 ]; then
  say "installing ${need[*]}"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" xz-utils >/dev/null
fi

say "building pdsearch, io_floor and decode_bench (Release)"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPD_BENCH=ON >/dev/null
cmake --build "$root/build/bench" --target pdsearch io_floor decode_bench >/dev/null
pdsearch="$root/build/bench/tools/pdsearch/pdsearch"
iofloor="$root/build/bench/bench/io_floor"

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
if [ ! -d "$corpora/eucjp" ] || [ ! -d "$corpora/utf16" ]; then
  # The same text as the Shift-JIS tree; only the missing trees are made, beside it.
  say "making the EUC-JP LF tree and the UTF-16 LE (no byte-order mark) CRLF tree"
  python3 "$root/bench/make_corpora.py" "$src" "$corpora" encodings >&2
fi
if [ "$small" = 1 ]; then
  tree="$src/drivers/net" sjis="$corpora/sjis/drivers/net" big="$corpora/big-256m.txt"
  eucjp="$corpora/eucjp/drivers/net" utf16="$corpora/utf16/drivers/net"
  [ -f "$big" ] || { say "making the 256 MB file"; python3 "$root/bench/make_corpora.py" "$src/drivers" "$corpora" big-small; }
else
  tree="$src" sjis="$corpora/sjis" big="$corpora/big.txt"
  eucjp="$corpora/eucjp" utf16="$corpora/utf16"
  [ -f "$big" ] || { say "making the 1 GB file"; python3 "$root/bench/make_corpora.py" "$src/drivers" "$corpora" big; }
fi

# ripgrep searching the files pdsearch searches: -uuu (no ignore files, hidden entries,
# binary files) with -a (binary files read as text, as pdsearch reads them), and the
# globs keeping the hidden folders but dropping every file whose name begins with ".".
# Links are not followed (no -L): every file the walk reaches through a link is also
# reached at its real path, and the hits are compared by real path.
rgwalk=(-uuu -a -g '*' -g '!.*' -g '.*/')
rg_() { rg -j "$threads" "${rgwalk[@]}" -F --vimgrep "$@"; }
rgre_() { rg -j "$threads" "${rgwalk[@]}" --vimgrep "$@"; }
ours() { "$pdsearch" --threads "$threads" "$@"; }

# The rows, as the target table names them: label, target, our command, the other command,
# and how their outputs are compared.
labels=() targets=() ourcmd=() othercmd=() checks=()
row() { labels+=("$1"); targets+=("$2"); ourcmd+=("$3"); othercmd+=("$4"); checks+=("$5"); }
q() { printf '%q' "$1"; }
row "tree, rare literal ÷ rg" 0.8 \
  "ours --tree --text EXPORT_SYMBOL_NS_GPL $(q "$tree")" "rg_ -e EXPORT_SYMBOL_NS_GPL $(q "$tree")" vimgrep
row "tree, common literal ÷ rg" 0.6 \
  "ours --tree --text return $(q "$tree")" "rg_ -e return $(q "$tree")" vimgrep
row "tree, case-insensitive mutex_lock ÷ rg -i" 0.85 \
  "ours --tree --ignore-case --text mutex_lock $(q "$tree")" "rg_ -i -e mutex_lock $(q "$tree")" vimgrep
# Its S is also the upper case of U+017F: the case-insensitive search must still pass
# over the files without a candidate quickly.
row "tree, case-insensitive pm_resume ÷ rg -i" 0.85 \
  "ours --tree --ignore-case --text pm_resume $(q "$tree")" "rg_ -i -e pm_resume $(q "$tree")" vimgrep
row "Shift-JIS CRLF tree, Japanese needle ÷ rg -E shift_jis" 0.6 \
  "ours --tree --text 検索文字列 $(q "$sjis")" "rg_ -E shift_jis -e 検索文字列 $(q "$sjis")" vimgrep
# Width and kana found as one: every form of the text's characters is looked for in the
# bytes, and only the lines holding one are decoded. No file of these trees holds a
# full-width or half-width form of these texts, so the hits are those of the exact search.
row "tree, rare literal, width and kana as one, case-insensitive ÷ rg -i" 1.3 \
  "ours --tree --fold --ignore-case --text EXPORT_SYMBOL_NS_GPL $(q "$tree")" "rg_ -i -e EXPORT_SYMBOL_NS_GPL $(q "$tree")" vimgrep
row "Shift-JIS CRLF tree, Japanese needle, width and kana as one ÷ rg -E shift_jis" 1.0 \
  "ours --tree --fold --text 検索文字列 $(q "$sjis")" "rg_ -E shift_jis -e 検索文字列 $(q "$sjis")" vimgrep
# A katakana text: its letters have a hiragana and a half-width form each, and the
# half-width bytes are also trail bytes of double-byte characters.
row "Shift-JIS CRLF tree, katakana needle, width and kana as one ÷ rg -E shift_jis" 1.0 \
  "ours --tree --fold --text ファイル $(q "$sjis")" "rg_ -E shift_jis -e ファイル $(q "$sjis")" vimgrep
# The same files and lines in EUC-JP with LF, and in UTF-16 LE with CRLF and no byte-order
# mark: the encoding is known from the bytes alone.
row "EUC-JP tree, Japanese needle ÷ rg -E euc-jp" 0.7 \
  "ours --tree --text 検索文字列 $(q "$eucjp")" "rg_ -E euc-jp -e 検索文字列 $(q "$eucjp")" vimgrep
row "UTF-16 LE tree, Japanese needle ÷ rg -E utf-16le" 1.0 \
  "ours --tree --text 検索文字列 $(q "$utf16")" "rg_ -E utf-16le -e 検索文字列 $(q "$utf16")" vimgrep
row "1 GB file, rare ÷ rg" 0.35 \
  "ours --file --text EXPORT_SYMBOL_NS_GPL $(q "$big")" "rg_ -e EXPORT_SYMBOL_NS_GPL $(q "$big")" vimgrep
row "1 GB file, common ÷ rg" 0.45 \
  "ours --file --text return $(q "$big")" "rg_ -e return $(q "$big")" vimgrep
# The file mask: the .c and .h files only, the drivers folders never listed, beside ripgrep
# with globs for the same files (the hidden folders kept and the dot files dropped, as above).
rgmask=(-g '*.c' -g '*.h' -g '!.*' -g '.*/' -g '!drivers/')
row "tree, mask *.c;*.h;#drivers ÷ rg -g" 0.9 \
  "ours --tree --mask $(q '*.c;*.h;#drivers') --text mutex_lock $(q "$tree")" \
  "rg -j $threads -uuu -a ${rgmask[*]@Q} -F --vimgrep -e mutex_lock $(q "$tree")" vimgrep
# Whole words and regular expressions: the literals every match holds are looked for in
# the bytes (a required one, an inner one, an alternation of two), or, with none worth the
# name, every line that holds the one "_" is matched.
row "tree, --word mutex_lock ÷ rg -w" 0.9 \
  "ours --tree --word --text mutex_lock $(q "$tree")" "rg_ -w -e mutex_lock $(q "$tree")" vimgrep
row "tree, regex with a required literal ÷ rg" 1.0 \
  "ours --tree --regex --text $(q 'mutex_(lock|unlock)\(') $(q "$tree")" "rgre_ -e $(q 'mutex_(lock|unlock)\(') $(q "$tree")" vimgrep
row "tree, regex with an inner literal only ÷ rg" 1.2 \
  "ours --tree --regex --text $(q '[a-z_]+_unlock\(') $(q "$tree")" "rgre_ -e $(q '[a-z_]+_unlock\(') $(q "$tree")" vimgrep
row "tree, regex with no literal ÷ rg" 1.5 \
  "ours --tree --regex --text $(q '\b[A-Z]{3,}_[0-9]+\b') $(q "$tree")" "rgre_ -e $(q '\b[A-Z]{3,}_[0-9]+\b') $(q "$tree")" vimgrep
row "Shift-JIS CRLF tree, regex (ファイル|スレッド)\\S* ÷ rg -E shift_jis" 1.0 \
  "ours --tree --regex --text $(q '(ファイル|スレッド)\S*') $(q "$sjis")" "rgre_ -E shift_jis -e $(q '(ファイル|スレッド)\S*') $(q "$sjis")" vimgrep
row "tree, rare ÷ I/O floor" 1.15 \
  "ours --tree --text EXPORT_SYMBOL_NS_GPL $(q "$tree")" "$(q "$iofloor") --threads $threads $(q "$tree")" files
# The same floor for the one large file: its bytes read in as many ranges as threads.
row "1 GB file, rare ÷ its read floor" 1.3 \
  "ours --file --text EXPORT_SYMBOL_NS_GPL $(q "$big")" "$(q "$iofloor") --threads $threads --split $(q "$big")" bytes

if [ -n "${PD_BENCH_ONLY:-}" ]; then
  all=("${!labels[@]}")
  keep=()
  for i in "${all[@]}"; do
    printf '%s\n' "${labels[$i]}" | grep -Eq -- "$PD_BENCH_ONLY" && keep+=("$i")
  done
  [ ${#keep[@]} -gt 0 ] || { say "no row matches PD_BENCH_ONLY=$PD_BENCH_ONLY"; exit 1; }
  l=() t=() oc=() xc=() c=()
  for i in "${keep[@]}"; do
    l+=("${labels[$i]}"); t+=("${targets[$i]}"); oc+=("${ourcmd[$i]}"); xc+=("${othercmd[$i]}"); c+=("${checks[$i]}")
  done
  labels=("${l[@]}") targets=("${t[@]}") ourcmd=("${oc[@]}") othercmd=("${xc[@]}") checks=("${c[@]}")
fi

# Warm the page cache once.
say "warming the page cache"
find "$tree" "$sjis" "$eucjp" "$utf16" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true
cat "$big" >/dev/null

# The outputs first: every row's two outputs as (path, line, column) sets; the floor row
# compares the files the floor reads with the files the search's walk gives (real paths).
verdict=()
for i in "${!labels[@]}"; do
  o="$results/row$i"
  eval "${ourcmd[$i]}" >"$o.ours" 2>"$o.ours.err" || true
  eval "${othercmd[$i]}" >"$o.other" 2>"$o.other.err" || true
  if [ "${checks[$i]}" = vimgrep ]; then
    v=$(python3 "$root/bench/compare_hits.py" vimgrep "$o.ours" "$o.other" 2>&1 | head -1 || true)
  elif [ "${checks[$i]}" = bytes ]; then
    v="floor read $(cut -d' ' -f3 "$o.other") of $(stat -c %s "$big") bytes"
  else
    "$iofloor" --list --threads "$threads" "$tree" >"$o.floorlist"
    "$iofloor" --walk-list "$tree" >"$o.walklist"
    rg --files "${rgwalk[@]}" "$tree" >"$o.rglist"
    v=$(python3 - "$o.walklist" "$o.floorlist" "$o.rglist" <<'PY'
import os, sys
sets = [set(os.path.realpath(l.rstrip("\n")) for l in open(p, encoding="utf-8", errors="surrogateescape")) for p in sys.argv[1:]]
walk, floor, rg = sets
state = "agree" if walk == floor == rg else "DIFFER"
print("%s: files walk %d, floor %d, rg --files %d" % (state, len(walk), len(floor), len(rg)))
PY
)
  fi
  verdict+=("$v")
  say "${labels[$i]}: $v"
done

# Interleaved repeated runs: every row's two commands in turn, the first of the pair
# alternating, RUNS times over.
seconds() {  # command string -> elapsed seconds
  local t0 t1
  # Emptied before the clock starts: a row with a million hits leaves some 100 MB in it,
  # whose pages the next command's truncation would free within its own time (and only
  # every other round's first command pays it).
  rm -f "$results/timed.out"
  t0=$(date +%s.%N)
  eval "$1" >"$results/timed.out" 2>/dev/null || true
  t1=$(date +%s.%N)
  # Written back to the disk now, not under the next command's timing.
  sync
  echo "$t1 - $t0" | bc -l
}
for i in "${!labels[@]}"; do : >"$results/row$i.t-ours"; : >"$results/row$i.t-other"; done
for r in $(seq 1 "$runs"); do
  say "round $r of $runs"
  for i in "${!labels[@]}"; do
    # The page cache is warmed again for every pair: a machine that reclaims cold pages
    # (as these virtual machines do within seconds) would otherwise time the disk.
    eval "${ourcmd[$i]}" >/dev/null 2>&1 || true
    if [ $((r % 2)) = 1 ]; then
      seconds "${ourcmd[$i]}" >>"$results/row$i.t-ours"
      seconds "${othercmd[$i]}" >>"$results/row$i.t-other"
    else
      seconds "${othercmd[$i]}" >>"$results/row$i.t-other"
      seconds "${ourcmd[$i]}" >>"$results/row$i.t-ours"
    fi
  done
done
median() { sort -g "$1" | awk '{v[NR]=$1} END {printf "%.3f", (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

table="$results/table.txt"
{
  echo "pdsearch --threads $threads vs rg -j $threads ${rgwalk[*]} -F --vimgrep; medians of $runs interleaved runs"
  echo "tree: $tree ($(find "$tree" -type f | wc -l) files, $(du -sh "$tree" | cut -f1)); sjis: $sjis ($(find "$sjis" -type f | wc -l) files, $(du -sh "$sjis" | cut -f1)); eucjp: $eucjp ($(du -sh "$eucjp" | cut -f1)); utf16: $utf16 ($(du -sh "$utf16" | cut -f1)); big: $big ($(du -h "$big" | cut -f1))"
  [ "$small" = 1 ] && echo "(--small: the \"tree\" rows use $tree, the \"1 GB file\" rows a 256 MB file)"
  printf '%-56s %8s %8s %7s %8s %4s  %s\n' workload ours other ratio target met "outputs"
  for i in "${!labels[@]}"; do
    a=$(median "$results/row$i.t-ours") b=$(median "$results/row$i.t-other")
    ratio=$(printf '%.2f' "$(echo "$a / $b" | bc -l)")
    met=$([ "$(echo "$ratio <= ${targets[$i]}" | bc -l)" = 1 ] && echo yes || echo no)
    # Labels hold multi-byte characters: pad by characters, not bytes.
    pad=$(python3 -c 'import sys; print(sys.argv[1].ljust(56))' "${labels[$i]}")
    printf '%s %8s %8s %7s %8s %4s  %s\n' "$pad" "$a" "$b" "$ratio" "≤ ${targets[$i]}" "$met" "${verdict[$i]}"
  done
} >"$table"

if [ "$extra" = 1 ]; then
  say "the other cases"
  [ -d "$corpora/small" ] || { say "making 100,000 small files"; python3 "$root/bench/make_corpora.py" "$src" "$corpora" small; }
  [ -d "$corpora/aaa" ] || { say "making the pathological files"; python3 "$root/bench/make_corpora.py" "$src" "$corpora" aaa; }
  extra_case() {  # name path rg-extra text pdsearch-args: ours, rg, ugrep, grep, medians
    local name="$1" path="$2" rgextra="$3" text="$4" pdextra="$5" o="$results/$1"
    local ugi="" gri=""
    case "$rgextra" in *-i*) ugi="-i"; gri="-i";; esac
    local c_ours c_rg c_ug c_gr
    c_ours="ours $pdextra --text $(q "$text") $(q "$path")"
    c_rg="rg_ $rgextra -e $(q "$text") $(q "$path")"
    c_ug="ugrep -J $threads -r -a -F -n -k -u --hidden $ugi -e $(q "$text") $(q "$path")"
    c_gr="grep -r -H -a -F -n $gri -e $(q "$text") $(q "$path")"
    eval "$c_ours" >"$o.ours" 2>/dev/null || true
    eval "$c_rg" >"$o.rg" 2>/dev/null || true
    eval "$c_ug" >"$o.ugrep" 2>/dev/null || true
    eval "$c_gr" >"$o.grep" 2>/dev/null || true
    local check
    check="rg: $(python3 "$root/bench/compare_hits.py" vimgrep "$o.ours" "$o.rg" 2>&1 | head -1 || true)"
    check="$check | ugrep: $(python3 "$root/bench/compare_hits.py" vimgrep "$o.ours" "$o.ugrep" --lines-only 2>&1 | head -1 || true)"
    check="$check | grep: $(python3 "$root/bench/compare_hits.py" grep "$o.ours" "$o.grep" 2>&1 | head -1 || true)"
    local k
    for k in ours rg ug gr; do : >"$o.t-$k"; done
    for _ in $(seq 1 "$runs"); do
      for k in ours rg ug gr; do
        local v="c_$k"
        seconds "${!v}" >>"$o.t-$k"
      done
    done
    printf '%-20s ours %s  rg %s  ugrep %s  grep %s  ours/rg %s  %s\n' "$name" \
      "$(median "$o.t-ours")" "$(median "$o.t-rg")" "$(median "$o.t-ug")" "$(median "$o.t-gr")" \
      "$(printf '%.2f' "$(echo "$(median "$o.t-ours") / $(median "$o.t-rg")" | bc -l)")" "$check" >>"$table"
  }
  echo "other cases (medians of $runs runs, not interleaved):" >>"$table"
  extra_case small-files "$corpora/small" "" needle_rare --tree
  extra_case utf8-twin "$corpora/utf8" "" 検索文字列 --tree
  # Pathological overlapping text: time(2N) / time(N) for our matcher.
  aaa=$(printf 'a%.0s' $(seq 1 190))
  tn=$(seconds "$(q "$pdsearch") --file --text $aaa $(q "$corpora/aaa/n.txt")")
  t2n=$(seconds "$(q "$pdsearch") --file --text $aaa $(q "$corpora/aaa/2n.txt")")
  echo "pathological (200 a per line, 190 a searched): N $tn s, 2N $t2n s, 2N/N $(printf '%.2f' "$(echo "$t2n / $tn" | bc -l)")" >>"$table"
  # Shift-JIS decoding: the table against the platform converter.
  "$root/build/bench/bench/decode_bench" --benchmark_format=csv >"$results/decode.csv" 2>/dev/null || true
  tbl=$(awk -F, '/TableDecoder/ {print $3}' "$results/decode.csv")
  plat=$(awk -F, '/PlatformConverter/ {print $3}' "$results/decode.csv")
  if [ -n "$tbl" ] && [ -n "$plat" ]; then
    echo "Shift-JIS decoding: table $tbl ms, platform converter $plat ms, speed-up $(printf '%.2f' "$(echo "$plat / $tbl" | bc -l)")" >>"$table"
  fi
fi
cat "$table"
