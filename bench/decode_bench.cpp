// Shift-JIS decoding: the table-driven decoder against the platform's converter, on the
// same bytes (Japanese text mixed with ASCII, CR LF lines).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/codepage_table.h"

namespace {

std::string Corpus() {
  std::string line = pd::codepage::Encode(
      u"// 日本語のコメント: ファイルを読み込んで検索する (search the files)\r\n"
      u"int value = compute(x, y);  /* ｶﾀｶﾅ 半角 */\r\n");
  std::string out;
  while (out.size() < (8u << 20)) out += line;
  return out;
}

const std::string& Bytes() {
  static const std::string bytes = Corpus();
  return bytes;
}

void TableDecoder(benchmark::State& state) {
  const auto& table = pd::codepage::DecodeTable::System();
  const std::string& b = Bytes();
  std::vector<char16_t> out(2 * b.size() + 2);
  for (auto _ : state) {
    auto r = table.Decode(reinterpret_cast<const unsigned char*>(b.data()), b.size(), true,
                          out.data());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
}
BENCHMARK(TableDecoder)->Unit(benchmark::kMillisecond);

void PlatformConverter(benchmark::State& state) {
  const std::string& b = Bytes();
  for (auto _ : state) {
    pd::Text t = pd::codepage::Decode(b);
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
}
BENCHMARK(PlatformConverter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
