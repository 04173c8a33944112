// Replays the fuzz target's seed corpus as a normal test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "search/engine/fuzz_check.h"

namespace pd::search::engine::test {
namespace {

TEST(FuzzSeeds, EverySeedAgreesWithTheReference) {
  namespace fs = std::filesystem;
  // With an error code, a folder that can't be opened skips the test instead of throwing.
  std::error_code ec;
  fs::directory_iterator it(PD_FUZZ_SEEDS, ec);
  if (ec) GTEST_SKIP() << "the seed folder can't be read here: " << PD_FUZZ_SEEDS;
  int seeds = 0;
  for (const auto& e : it) {
    if (!e.is_regular_file()) continue;
    SCOPED_TRACE(e.path().filename().string());
    // Binary, so that no line end in a seed is changed on the way in.
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(CheckFuzzInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "");
    ++seeds;
  }
  // Without this, an empty folder would pass with nothing checked.
  EXPECT_GT(seeds, 0) << "no seeds found";
}

}  // namespace
}  // namespace pd::search::engine::test
