#!/usr/bin/env bash
# The libFuzzer target of the search engine (clang, native): builds build/fuzz, where only
# the target and the libraries it links are built, all of them instrumented for libFuzzer's
# coverage and for ASan and UBSan (-DPD_FUZZ=ON), then runs it for SECONDS (60 unless
# given; 0 builds only) over a copy of tests/search/engine/fuzz_seeds in a temporary
# folder, so that the seeds stay as they are. A crash, a sanitizer's report or an input
# that takes over 10 s fails the run: its report is shown and its input kept in
# build/fuzz/crashes (replay it with `build/fuzz/tests/search/engine/search_fuzz FILE`).
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
say() { printf '[fuzz] %s\n' "$*"; }
seconds="${1:-60}"

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPD_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz --target search_fuzz -j "$(nproc)"
# Without coverage in the engine libFuzzer would see only the harness and the reference.
for lib in src/search/engine/libpd_engine.a src/common/libpd_common.a; do
  if [ "$(nm "build/fuzz/$lib" 2>/dev/null | grep -c __sanitizer_cov)" -eq 0 ]; then
    say "build/fuzz/$lib carries no coverage: the fuzz target would not reach it"
    exit 1
  fi
done
[ "$seconds" -gt 0 ] || exit 0

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp tests/search/engine/fuzz_seeds/* "$corpus/"
mkdir -p build/fuzz/crashes
log=build/fuzz/last-run.log
say "running for $seconds s over a copy of the seeds (log: $log)"
if build/fuzz/tests/search/engine/search_fuzz -max_total_time="$seconds" -timeout=10 \
     -print_final_stats=1 -artifact_prefix="$root/build/fuzz/crashes/" "$corpus" >"$log" 2>&1; then
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|new_units_added)' "$log"
else
  # Everything but the progress lines: the fuzzer's set-up, the report and the input.
  grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)|^[[:space:]]+NEW_FUNC' "$log"
  say "the fuzz target FAILED"
  exit 1
fi
