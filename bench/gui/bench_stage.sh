# Sourced by the GUI bench scripts from the repository's root ($root), with the targets to
# build: the bench's own Wine prefix and stage, this tree's Release build with the
# benchmarks (build/winbench) of those targets, and the Wine session started (the caller
# stops it).
export PINDRAKE_WINEPREFIX="${PINDRAKE_BENCH_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/pindrake/wineprefix-bench}"
source scripts/wine-stage.sh
cmake -S . -B build/winbench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPD_BENCH=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/winbench --target "$@" >/dev/null
start_wine_session
