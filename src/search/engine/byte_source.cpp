/*
 * Copies from memory at most step_ bytes a call, and gives 0 once pos_ reaches the end.
 */
#include "search/engine/byte_source.h"

#include <algorithm>
#include <cstring>

namespace pd::search::engine {

long long MemoryByteSource::Read(void* buffer, std::size_t n) {
  std::size_t k = std::min({n, step_, bytes_.size() - pos_});
  if (k) std::memcpy(buffer, bytes_.data() + pos_, k);
  pos_ += k;
  return static_cast<long long>(k);
}

}  // namespace pd::search::engine
