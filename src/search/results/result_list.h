#pragma once
// The results list's entries, kept as the hits they are: each file's path once, each line
// that holds hits once (its number and text), and each hit as its column. An entry's text
// "path //(line):{column}text" is made only when it is asked for (a row drawn, a copy,
// an open), so a million hits, or many hits on one long line, stay small. Entries are
// only ever appended or cleared.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"
#include "search/engine/hit_batch.h"

namespace pd::search::results {

class ResultList {
 public:
  // Appends the hits of the file `path` after everything listed so far. False when the
  // list can hold no more (about four thousand million hits); nothing is added then.
  bool Add(TextView path, const engine::HitBatch& hits);
  void Clear();
  std::size_t size() const { return columns_.size(); }
  // The entry's text; empty past the end.
  Text At(std::size_t index) const;
  // The memory the list holds.
  std::size_t Bytes() const;

 private:
  struct LineRecord {
    std::uint64_t number;
    std::uint32_t file;      // into paths_
    std::uint32_t firstHit;  // into columns_
    std::uint64_t text;      // where its text is stored: see StoreText
  };
  std::uint64_t StoreText(TextView text);
  Text LoadText(std::uint64_t text) const;

  static constexpr std::size_t kBlockBytes = 1 << 20;
  std::vector<Text> paths_;
  std::vector<LineRecord> lines_;
  std::vector<std::uint64_t> columns_;
  std::vector<std::string> blocks_;
};

}  // namespace pd::search::results
