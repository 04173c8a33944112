#!/usr/bin/env bash
# A huge search text: pdsearch's time and peak memory.
#  - 20 MB and 100 MB (with and without line breaks) over 64 small files: no file can hold
#    the text, so all is in taking the text in;
#  - 20 MB (with and without line breaks) beside one 30 MB file of short lines, which
#    holds the text once in a line of its own, or does not: the file is long enough to
#    hold it, so what the text is looked for with is made, and the file is split among the
#    threads. (A text with a line break matches nothing: it is there for its peak.)
#   bash bench/huge_text_bench.sh [--before BUILD_DIR]   (a native Release build of another
#                                                        commit, for its pdsearch)
# Not part of the tests.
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
texts = {}
for name, size, breaks in [("20MB-lines", 20 << 20, True), ("20MB", 20 << 20, False),
                           ("100MB", 100 << 20, False)]:
    texts[name] = text(size, breaks)
    open(os.path.join(work, name + ".txt"), "w").write(texts[name])
def folder(name, files):
    os.mkdir(os.path.join(work, name))
    for i, body in enumerate(files):
        open(os.path.join(work, name, "f%d.txt" % i), "w").write(body)
folder("small", [text(4000, True) for _ in range(64)])
# 30 MB of short lines; the held text takes the place of as many bytes in the middle.
lines = text(30 << 20, True)
def holding(t):
    half = lines.index("\n", (len(lines) - len(t)) // 2) + 1
    return lines[:half] + t + "\n" + lines[half + len(t) + 1:]
folder("big", [lines])
folder("big-holding", [holding(texts["20MB"])])
folder("big-holding-lines", [holding(texts["20MB-lines"])])
PY
measure() {  # PDSEARCH TEXT_FILE FOLDER CASE_OPTION -> "seconds | peak_MB"
  /usr/bin/time -f "%e %M" "$1" --folder ${4:+"$4"} --text-file "$2" "$3" \
    2>&1 >/dev/null | tail -1 | awk '{ printf "%.2f | %.0f", $1, $2 / 1024 }'
}
hits() {  # PDSEARCH TEXT_FILE FOLDER CASE_OPTION -> the number of hits
  "$1" --folder ${4:+"$4"} --text-file "$2" "$3" | wc -l
}
printf '| text | files | case | hits | time (s) | peak (MB) |%s\n' \
  "${before:+ before: time (s) | before: peak (MB) |}"
printf '|---|---|---|---|---|---|%s\n' "${before:+---|---|}"
row() {  # TEXT FOLDER LABEL
  for c in "" --ignore-case; do
    now=build/native-rel/tools/pdsearch/pdsearch
    label=exact
    [ -n "$c" ] && label="ignore case"
    line="| $1 | $3 | $label | $(hits "$now" "$work/$1.txt" "$work/$2" "$c") |"
    line+=" $(measure "$now" "$work/$1.txt" "$work/$2" "$c") |"
    if [ -n "$before" ]; then
      line+=" $(measure "$before/tools/pdsearch/pdsearch" "$work/$1.txt" "$work/$2" "$c") |"
    fi
    echo "$line"
  done
}
for t in 20MB-lines 20MB 100MB; do row "$t" small "64 small"; done
for t in 20MB-lines 20MB; do
  row "$t" big "one 30 MB, not holding it"
  holder=big-holding
  [ "$t" = 20MB-lines ] && holder=big-holding-lines
  row "$t" "$holder" "one 30 MB, holding it once"
done
