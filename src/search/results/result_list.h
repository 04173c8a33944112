#pragma once
// The results list's entries, kept compactly (UTF-8 in large blocks) so that a million
// hits stay within a modest amount of memory. Entries are only ever appended or cleared.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"

namespace pd::search::results {

class ResultList {
 public:
  void Add(TextView entry);
  void Clear();
  std::size_t size() const { return spans_.size(); }
  Text At(std::size_t index) const;

 private:
  struct Span {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t length;
  };
  static constexpr std::size_t kBlockBytes = 1 << 20;
  std::vector<std::string> blocks_;
  std::vector<Span> spans_;
};

}  // namespace pd::search::results
