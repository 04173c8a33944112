#pragma once
// Runs the line matcher over bytes in memory with any match options and collects its
// entries with each hit's length, to compare with ReferenceSsfHits; and a whole run's.
#include <algorithm>
#include <string>
#include <vector>

#include "search/engine/line_matcher.h"
#include "search/engine/memory_byte_source.h"
#include "search/engine/reference_ssf.h"
#include "search/engine/search_run.h"
#include "search/results/result_entry.h"

namespace pd::search::engine::test {

// Each hit's entry, for the file "f", and its length.
class HitListSink : public HitSink {
 public:
  bool Add(std::uint64_t line, std::uint64_t column, TextView lineText,
           std::size_t length) override {
    hits.entries.push_back(results::ResultEntry(u"f", line, column, lineText));
    hits.lengths.push_back(length);
    return true;
  }
  HitList hits;
};

// One matcher may scan many files (making one costs more than a small scan).
inline HitList ScanHits(LineMatcher& m, std::string_view bytes,
                        std::size_t readStep = ~std::size_t{0}) {
  MemoryByteSource src(bytes, readStep);
  HitListSink sink;
  m.Scan(src, nullptr, sink);
  return sink.hits;
}

inline HitList MatchHits(std::string_view bytes, TextView text, MatchOptions options,
                         const MatcherLimits& limits = {},
                         std::size_t readStep = ~std::size_t{0}) {
  LineMatcher m(text, options, limits);
  return ScanHits(m, bytes, readStep);
}

// The hits of a whole run with their lengths, as its batches hand them over; `end` gets
// how the run ended.
inline HitList RunHits(const SearchRequest& req, FileSystem& fs, RunEnd& end) {
  HitList got;
  SearchSink sink;
  sink.hits = [&](const Text& path, HitBatch& hits) {
    for (std::size_t i = 0; i < hits.LineCount(); ++i) {
      for (std::size_t h = hits.LineAt(i).firstHit; h < hits.HitsEnd(i); ++h) {
        got.entries.push_back(
            results::ResultEntry(path, hits.LineAt(i).number, hits.Column(h), hits.LineText(i)));
        got.lengths.push_back(hits.Length(h));
      }
    }
  };
  AbortFlag abort{0};
  end = SearchRun(req, abort, fs).Run(sink);
  return got;
}

// Each hit as "[length] entry", in UTF-8: what a failed comparison shows.
inline std::vector<std::string> Described(const HitList& hits) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < hits.entries.size(); ++i) {
    std::string length = i < hits.lengths.size() ? std::to_string(hits.lengths[i]) : "?";
    out.push_back("[" + length + "] " + ToUtf8(hits.entries[i]));
  }
  return out;
}

// Empty when the lists agree; else their sizes and the first hit that differs.
inline std::string FirstDifference(const HitList& got, const HitList& want) {
  if (got == want) return {};
  const std::vector<std::string> g = Described(got), w = Described(want);
  std::string why = "hits differ: got " + std::to_string(g.size()) + ", want " + std::to_string(w.size());
  for (std::size_t i = 0; i < std::max(g.size(), w.size()); ++i) {
    std::string gi = i < g.size() ? g[i] : "(none)", wi = i < w.size() ? w[i] : "(none)";
    if (gi != wi) return why + "; first difference: got [" + gi + "] want [" + wi + "]";
  }
  return why;
}

}  // namespace pd::search::engine::test
