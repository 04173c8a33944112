#!/usr/bin/env bash
# Runs a Windows test program under Wine for ctest. Now and then the Wine loader itself
# gives up at once, before the program has printed anything; that start (and only that)
# is tried once more, saying so. A program that ran and failed is never run again.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  start=$(date +%s%N)
  /usr/lib/wine/wine64 "$@" > >(tee "$out") 2>&1
  status=$?
  wait
  elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$elapsed_ms" -gt 2000 ] || [ "$attempt" -eq 2 ]; then
    # A test program that was ended from outside can leave status 0 without its summary:
    # that is no pass.
    if [ "$status" -eq 0 ] && grep -q '^\[==========\] Running' "$out" &&
       ! grep -q '^\[==========\] .* ran\.' "$out"; then
      echo "[wine-run] the program ended with status 0 before its tests' summary; counted as failed" >&2
      exit 1
    fi
    exit "$status"
  fi
  echo "[wine-run] the Wine loader ended at once (status $status, ${elapsed_ms} ms, no output); starting it again" >&2
done
