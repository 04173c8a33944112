#!/usr/bin/env bash
# Runs the Windows tests N times in a row, to find tests that fail by chance, and prints
# for each test its passes and failures, with the first failure's output.
#
#   bash scripts/soak.sh N [--load] [-R REGEX]
#
# --load keeps every core of the machine busy meanwhile (stress-ng, installed when
# missing), as a CI run's parallel native tests do. -R runs only the tests that match.
# Each run's output stays in build/soak/run-K.log, every test's whole output in run-K.full.log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
say() { printf '[soak] %s\n' "$*"; }

runs="${1:-}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: bash scripts/soak.sh N [--load] [-R REGEX]" >&2; exit 2; }
shift
load=0 filter=()
while (($#)); do
  case "$1" in
    --load) load=1 ;;
    -R) filter=(-R "$2"); shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

export PINDRAKE_WINEPREFIX="${PINDRAKE_TEST_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/pindrake/wineprefix-test}"
source scripts/wine-stage.sh

jobs=$(nproc)
say "Windows build"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/win -j "$jobs" >/dev/null

out="$root/build/soak"
rm -rf "$out"
mkdir -p "$out"
load_pid=""
cleanup() {
  [ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null
  stop_wine_session
}
trap cleanup EXIT
if ((load)); then
  if ! command -v stress-ng >/dev/null; then
    say "installing stress-ng"
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get install -y -qq stress-ng >/dev/null 2>&1 ||
      { $SUDO apt-get update -qq && $SUDO apt-get install -y -qq stress-ng >/dev/null; }
  fi
  stress-ng --cpu "$jobs" --timeout 0 >/dev/null 2>&1 &
  load_pid=$!
  say "load: stress-ng on $jobs cores"
fi

# One line per test and run: name, run, status; a failure's output goes to its own file.
results="$out/results.tsv"
: >"$results"
: >"$out/retries.tsv"
for run in $(seq 1 "$runs"); do
  log="$out/run-$run.log"
  start_wine_session
  start=$(date +%s)
  (cd build/win && ctest --output-on-failure -j "$jobs" "${filter[@]}") >"$log" 2>&1 || true
  stop_wine_session
  # ctest keeps every test's whole output there; the inputs given again are counted from it.
  cp build/win/Testing/Temporary/LastTest.log "$out/run-$run.full.log" 2>/dev/null || true
  awk -v run="$run" '
    /^[0-9]+\/[0-9]+ Testing: / { name = $3 }
    /^\[ retried/ && name != "" { print name "\t" run "\t" $0 }
  ' "$out/run-$run.full.log" >>"$out/retries.tsv" 2>/dev/null || true
  awk -v run="$run" -v out="$out" -v results="$results" '
    function flush() { if (capture != "") close(capture); capture = "" }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      flush()
      name = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
      status = ($0 ~ /Passed/) ? "passed" : "failed"
      print name "\t" run "\t" status >> results
      if (status == "failed") {
        capture = out "/failure-" name "-run" run ".log"
        print $0 > capture
      }
      next
    }
    /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { flush(); next }
    capture != "" { print $0 > capture }
  ' "$log"
  failed=$(awk -F'\t' -v r="$run" '$2 == r && $3 == "failed"' "$results" | wc -l)
  say "run $run of $runs: $failed failed, $(( $(date +%s) - start )) s"
done

# "given again": inputs the tests had to give more than once (each is logged by the test
# support as "[ retried ]"): what a loaded machine loses, though the test still passed.
printf '\n| test | passed | failed | inputs given again | first failure |\n|---|---|---|---|---|\n'
flaky=()
while read -r name; do
  passed=$(awk -F'\t' -v n="$name" '$1 == n && $3 == "passed"' "$results" | wc -l)
  failed=$(awk -F'\t' -v n="$name" '$1 == n && $3 == "failed"' "$results" | wc -l)
  again=$(awk -F'\t' -v n="$name" '$1 == n' "$out/retries.tsv" | wc -l)
  first=$(awk -F'\t' -v n="$name" '$1 == n && $3 == "failed" { print $2; exit }' "$results")
  [ -n "$first" ] && flaky+=("$out/failure-$name-run$first.log")
  printf '| %s | %d | %d | %d | %s |\n' "$name" "$passed" "$failed" "$again" "${first:+run $first}"
done < <(cut -f1 "$results" | sort -u)
if [ -s "$out/retries.tsv" ]; then
  printf '\ninputs given again (test, run, what):\n'
  cut -f1,3 "$out/retries.tsv" | sort | uniq -c | sort -rn | head -30
fi
for f in "${flaky[@]}"; do
  printf '\n--- the first failure: %s (its first 80 lines) ---\n' "${f#"$root"/}"
  head -80 "$f"
done
((${#flaky[@]} == 0))
