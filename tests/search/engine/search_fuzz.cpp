// libFuzzer target: the decoder and the line matcher against the plain reference.
//   cmake -DPD_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ ... && search_fuzz tests/search/engine/fuzz_seeds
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
