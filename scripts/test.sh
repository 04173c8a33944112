#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively (with AddressSanitizer
# and UBSan), then the Windows build under Wine with code page 932 on a virtual display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
say() { printf '[test] %s\n' "$*"; }

# Tests get a prefix of their own, so a Pindrake started by hand is never disturbed.
export PINDRAKE_WINEPREFIX="${PINDRAKE_TEST_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/pindrake/wineprefix-test}"
export PINDRAKE_VIRTUAL_DESKTOP=1
bash scripts/setup.sh
source scripts/wine-env.sh
source scripts/xvfb.sh
source scripts/wine-session.sh

jobs=$(nproc)
say "native build (sanitizers on)"
cmake -S . -B build/native-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPD_SANITIZE=ON >/dev/null
cmake --build build/native-asan -j "$jobs"
# The libFuzzer target with the engine instrumented (clang): built here, run below.
say "fuzz target (clang, coverage, ASan and UBSan)"
bash scripts/fuzz.sh 0
# The portable kernels alone, as a processor other than x86 gets them: built and tested.
say "native build, portable kernels only"
cmake -S . -B build/native-nosimd -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPD_NO_SIMD=ON >/dev/null
cmake --build build/native-nosimd -j "$jobs"
# The run's threads under ThreadSanitizer: the bell they wait at, and the runs themselves.
say "native build, ThreadSanitizer (the engine's tests)"
cmake -S . -B build/native-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPD_TSAN=ON >/dev/null
cmake --build build/native-tsan -j "$jobs" --target engine_sync_tests search_core_tests
say "Windows build (mingw-w64)"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/win -j "$jobs"

status=0
say "native tests"
(cd build/native-asan && ctest --output-on-failure -j "$jobs") || status=1
say "fuzz run (60 s over a copy of the seeds)"
bash scripts/fuzz.sh 60 || status=1
say "native tests, portable kernels only"
(cd build/native-nosimd && ctest --output-on-failure -j "$jobs") || status=1
say "native tests, ThreadSanitizer"
(cd build/native-tsan/tests/search/engine && ./engine_sync_tests --gtest_color=no &&
  ./search_core_tests --gtest_color=no --gtest_filter='SearchRun*') || status=1

say "Windows tests under Wine ($WINEPREFIX)"
start_wine_session
trap stop_wine_session EXIT
(cd build/win && ctest --output-on-failure -j "$jobs") || status=1

if [ "$status" -eq 0 ]; then say "all tests passed"; else say "some tests FAILED"; fi
exit "$status"
