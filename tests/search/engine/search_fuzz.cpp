// libFuzzer target: the decoder and the line matcher against the plain reference. The
// engine and the libraries under it are built for libFuzzer's coverage, ASan and UBSan
// (-DPD_FUZZ=ON, clang); `bash scripts/fuzz.sh [SECONDS]` builds it and runs it over a
// copy of tests/search/engine/fuzz_seeds (libFuzzer adds what it finds to its folder).
#include <cstdio>
#include <cstdlib>

#include "search/engine/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why = pd::search::engine::test::CheckFuzzInput(data, size);
  if (!why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
  }
  return 0;
}
