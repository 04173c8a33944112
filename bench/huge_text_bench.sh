#!/usr/bin/env bash
# A huge search text (20 MB and 100 MB, with and without a line break) over 64 small files:
# pdsearch's time and peak memory, which are all in building what the text is looked for
# with, since no file can hold it. Not part of the tests.
#   bash bench/huge_text_bench.sh [--before BUILD_DIR]   (a native Release build of another
#                                                        commit, for its pdsearch)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
before=""
[ "${1:-}" = "--before" ] && before="$2"
cmake -S . -B build/native-rel -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native-rel --target pdsearch >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import os, random, sys
work = sys.argv[1]
random.seed(1)
words = ["alpha", "beta", "gamma", "delta", "return", "value", "needle", "function"]
def text(n, breaks):
    out, size = [], 0
    while size < n:
        w = random.choice(words) + ("\n" if breaks and random.random() < 0.05 else " ")
        out.append(w)
        size += len(w)
    return "".join(out)[:n]
for name, size, breaks in [("20MB-lines", 20 << 20, True), ("20MB", 20 << 20, False),
                           ("100MB", 100 << 20, False)]:
    open(os.path.join(work, name + ".txt"), "w").write(text(size, breaks))
os.mkdir(os.path.join(work, "files"))
for i in range(64):
    open(os.path.join(work, "files", "f%d.txt" % i), "w").write(text(4000, True))
PY
measure() {  # PDSEARCH TEXT_FILE CASE_OPTION -> "seconds peak_MB"
  /usr/bin/time -f "%e %M" "$1" --folder ${3:+"$3"} --text-file "$2" "$work/files" \
    2>&1 >/dev/null | tail -1 | awk '{ printf "%.2f | %.0f", $1, $2 / 1024 }'
}
printf '| text | case | time (s) | peak (MB) |%s\n' "${before:+ before: time (s) | before: peak (MB) |}"
printf '|---|---|---|---|%s\n' "${before:+---|---|}"
for t in 20MB-lines 20MB 100MB; do
  for c in "" --ignore-case; do
    row="| $t | ${c:-exact} | $(measure build/native-rel/tools/pdsearch/pdsearch "$work/$t.txt" "$c") |"
    [ -n "$before" ] && row+=" $(measure "$before/tools/pdsearch/pdsearch" "$work/$t.txt" "$c") |"
    echo "$row"
  done
done
