#pragma once
// Runs the line matcher over bytes in memory and collects its entries.
#include <optional>
#include <string>
#include <vector>

#include "search/engine/hit_batch.h"
#include "search/engine/line_matcher.h"
#include "search/engine/memory_byte_source.h"
#include "search/results/result_entry.h"

namespace pd::search::engine::test {

using results::AppendResultEntry;
using results::ResultEntry;

// Makes each hit's entry text, for the file "f".
class CollectingSink : public HitSink {
 public:
  explicit CollectingSink(std::size_t limit = ~std::size_t{0}) : limit_(limit) {}
  bool Add(std::uint64_t line, std::uint64_t column, TextView lineText,
           std::size_t /*length*/) override {
    if (entries.size() >= limit_) return false;
    entries.push_back(ResultEntry(u"f", line, column, lineText));
    return true;
  }
  std::vector<Text> entries;

 private:
  std::size_t limit_;
};

inline std::vector<Text> MatchBytes(std::string_view bytes, TextView text, int mode,
                                    const MatcherLimits& limits = {},
                                    std::size_t readStep = ~std::size_t{0}) {
  LineMatcher m(text, MatchOptions{mode}, limits);
  MemoryByteSource src(bytes, readStep);
  CollectingSink sink;
  m.Scan(src, nullptr, sink);
  return sink.entries;
}

// The parts of an entry read back: the path, then the
// line number, the column and the line text. False when the text is not an entry.
struct ParsedEntry {
  Text path;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  Text lineText;
};

inline bool ReadNumber(TextView t, std::size_t& i, std::uint64_t& v) {
  std::size_t start = i;
  v = 0;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') v = v * 10 + (t[i++] - u'0');
  return i > start;
}

// The file path of an entry: everything before the blank in front of its first "//".
// None when the entry holds no "//" or begins with it.
inline std::optional<Text> HitPath(TextView entry) {
  std::size_t mark = entry.find(u"//");
  if (mark == TextView::npos || mark == 0) return std::nullopt;
  return Text(entry.substr(0, mark - 1));
}

inline bool ParseResultEntry(TextView entry, ParsedEntry& out) {
  std::optional<Text> path = HitPath(entry);
  if (!path) return false;
  std::size_t at = path->size();
  if (entry.substr(at, 4) != u" //(") return false;
  out.path = std::move(*path);
  std::size_t i = at + 4;
  if (!ReadNumber(entry, i, out.line)) return false;
  if (entry.substr(i, 3) != u"):{") return false;
  i += 3;
  if (!ReadNumber(entry, i, out.column)) return false;
  if (i >= entry.size() || entry[i] != u'}') return false;
  out.lineText = Text(entry.substr(i + 1));
  return true;
}

// The entry texts of a run's batch of hits, in UTF-8.
inline void AppendEntries(const Text& path, const HitBatch& hits, std::vector<std::string>& out) {
  hits.ForEachHit([&](std::uint64_t line, std::uint64_t column, TextView text) {
    out.push_back(ToUtf8(ResultEntry(path, line, column, text)));
  });
}

inline std::vector<std::string> Utf8All(const std::vector<Text>& v) {
  std::vector<std::string> out;
  for (auto& t : v) out.push_back(ToUtf8(t));
  return out;
}

}  // namespace pd::search::engine::test
