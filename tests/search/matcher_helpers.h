#pragma once
// Runs the line matcher over bytes in memory and collects its entries.
#include <string>
#include <vector>

#include "search/line_matcher.h"

namespace pd::search::test {

class CollectingSink : public EntrySink {
 public:
  explicit CollectingSink(std::size_t limit = ~std::size_t{0}) : limit_(limit) {}
  bool Add(Text&& entry) override {
    if (entries.size() >= limit_) return false;
    entries.push_back(std::move(entry));
    return true;
  }
  std::vector<Text> entries;

 private:
  std::size_t limit_;
};

inline std::vector<Text> MatchBytes(std::string_view bytes, TextView text, int mode,
                                    const MatcherLimits& limits = {},
                                    std::size_t readStep = ~std::size_t{0}) {
  LineMatcher m(text, mode, limits);
  MemoryByteSource src(bytes, readStep);
  CollectingSink sink;
  m.Scan(u"f", src, nullptr, sink);
  return sink.entries;
}

inline std::vector<std::string> Utf8All(const std::vector<Text>& v) {
  std::vector<std::string> out;
  for (auto& t : v) out.push_back(ToUtf8(t));
  return out;
}

}  // namespace pd::search::test
