#pragma once
// Runs the file decoder over bytes in memory, `step` bytes at a time, as a file is read.
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "search/engine/file_decoder.h"

namespace pd::search::engine::test {

inline Text DecodeFile(std::string_view bytes, std::size_t step, std::size_t sample, Encoding* enc,
                bool* binary = nullptr) {
  FileDecoder d(sample);
  Text out;
  std::string pending;
  std::size_t at = 0;
  for (;;) {
    std::size_t k = std::min(step, bytes.size() - at);
    pending.append(bytes.substr(at, k));
    at += k;
    bool last = at == bytes.size();
    std::vector<char16_t> buf(2 * pending.size() + 2);
    auto r = d.Decode(reinterpret_cast<const unsigned char*>(pending.data()), pending.size(), last,
                      buf.data());
    out.append(buf.data(), r.written);
    pending.erase(0, r.read);
    if (last) break;
  }
  if (enc) *enc = d.encoding();
  if (binary) *binary = d.binary();
  return out;
}

}  // namespace pd::search::engine::test
