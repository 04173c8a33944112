#include "common/codepage_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/codepage.h"
#include "common/utf8.h"

namespace pd::codepage {

const DecodeTable& DecodeTable::System() {
  static const DecodeTable& table = Table(SystemCodePage());
  return table;
}

const DecodeTable& DecodeTable::Table(unsigned codePage) {
  static std::mutex guard;
  static std::map<unsigned, std::unique_ptr<const DecodeTable>> tables;
  std::lock_guard<std::mutex> lock(guard);
  auto& slot = tables[codePage];
  if (!slot) slot.reset(new DecodeTable(codePage));  // the constructor is private
  return *slot;
}

DecodeTable::DecodeTable(unsigned codePage) : codePage_(codePage) {
  auto decodeBytes = [codePage](std::initializer_list<unsigned char> bytes) {
    std::string s;
    for (unsigned char b : bytes) s.push_back(static_cast<char>(b));
    return DecodeIn(codePage, s);
  };
  // "あ" in UTF-8: a code page that decodes it to one character is UTF-8.
  if (decodeBytes({0xE3, 0x81, 0x82}) == u"\u3042") {
    utf8_ = true;
    WorkOutFacts();
    return;
  }
  auto toUnits = [](const Text& t, Units& u) {
    u.count = static_cast<std::uint8_t>(t.size() > 2 ? 2 : t.size());
    for (std::size_t i = 0; i < u.count; ++i) u.u[i] = t[i];
  };
  std::array<Text, 256> single;
  for (int b = 0; b < 256; ++b) {
    single[b] = decodeBytes({static_cast<unsigned char>(b)});
    toUnits(single[b], single_[b]);
    single_[b].bytes = 1;
    if (b < 0x80 && !(single[b].size() == 1 && single[b][0] == b)) asciiSame_ = false;
  }
  // A lead byte is one that the converter joins with a following byte into fewer
  // characters than the two bytes give alone.
  for (int b = 0x80; b < 256; ++b) {
    for (int t : {0x40, 0x41, 0x80, 0xA1}) {
      Text pair = decodeBytes({static_cast<unsigned char>(b), static_cast<unsigned char>(t)});
      if (pair.size() < single[b].size() + single[t].size()) {
        rows_.emplace_back();
        single_[b].next = static_cast<std::uint16_t>(rows_.size());
        break;
      }
    }
  }
  for (int b = 0x80; b < 256; ++b) {
    if (!single_[b].next) continue;
    Row& row = rows_[single_[b].next - 1];
    for (int t = 0; t < 256; ++t) {
      auto lead = static_cast<unsigned char>(b), trail = static_cast<unsigned char>(t);
      Text pair = decodeBytes({lead, trail});
      toUnits(pair, row[t]);
      row[t].bytes = 2;
      // A pair the converter does not know may cost it only the lead byte, so that the
      // second byte starts the next character (it matters when that byte is a lead too).
      if (pair.size() == 2 && single_[t].next) {
        Text three = decodeBytes({lead, trail, 0x41});
        Text rest = decodeBytes({trail, 0x41});
        if (three == pair.substr(0, 1) + rest) {
          row[t].count = 1;
          row[t].bytes = 1;
        }
      }
    }
  }
  WorkOutFacts();
}

namespace {
bool AllNonAscii(const char16_t* u, std::size_t n) {
  return std::all_of(u, u + n, [](char16_t c) { return c >= 0x80; });
}
}  // namespace

void DecodeTable::WorkOutFacts() {
  if (utf8_) {
    keepsAscii_ = true;  // decoded as UTF-8, which keeps ASCII by its form
    leadsKeepLineEnds_ = true;
    return;
  }
  struct Decoded {
    std::size_t read;
    std::size_t n;
    char16_t u[8];
  };
  auto decode = [this](std::initializer_list<unsigned char> bytes, bool last) {
    unsigned char in[4];
    std::size_t n = 0;
    for (unsigned char b : bytes) in[n++] = b;
    Decoded d;
    auto r = Decode(in, n, last, d.u);
    d.read = r.read;
    d.n = r.written;
    return d;
  };
  keepsAscii_ = [&] {
    if (!asciiSame_) return false;
    for (int b = 0x80; b < 256; ++b) {
      auto lead = static_cast<unsigned char>(b);
      // A single byte, or a lead byte at the end of the file.
      Decoded alone = decode({lead}, true);
      if (!AllNonAscii(alone.u, alone.n)) return false;
      if (!IsLead(lead)) continue;
      for (int t = 0; t < 256; ++t) {
        auto trail = static_cast<unsigned char>(t);
        Decoded d = decode({lead, trail}, true);
        if (d.n == 0) return false;
        if (t >= 0x80) {
          if (!AllNonAscii(d.u, d.n)) return false;
          continue;
        }
        if (!AllNonAscii(d.u, d.n - 1)) return false;
        if (d.u[d.n - 1] < 0x80 && (d.u[d.n - 1] != trail || d.n < 2)) return false;
      }
    }
    return true;
  }();
  for (int b = 0x80; b < 256 && leadsKeepLineEnds_; ++b) {
    auto lead = static_cast<unsigned char>(b);
    if (!IsLead(lead)) continue;
    for (unsigned char t : {static_cast<unsigned char>('\r'), static_cast<unsigned char>('\n')}) {
      Decoded d = decode({lead, t}, true);
      if (d.n == 0 || d.u[d.n - 1] != t) leadsKeepLineEnds_ = false;
    }
  }
}

const DecodeTable::Units* DecodeTable::Longer(const Units* u, const unsigned char* p,
                                              std::size_t i, std::size_t n, bool last) const {
  for (std::size_t k = 2; u->next; ++k) {
    if (i + k >= n) return last ? u : nullptr;
    u = &rows_[u->next - 1][p[i + k]];
  }
  return u;
}

DecodeTable::Progress DecodeTable::Decode(const unsigned char* p, std::size_t n, bool last,
                                          char16_t* out) const {
  std::size_t i = 0;
  char16_t* o = out;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80 && asciiSame_) {
      std::size_t run = WidenAscii(p + i, n - i, o);
      i += run;
      o += run;
      continue;
    }
    const Units* u = &single_[b];
    if (u->next) {
      if (i + 1 < n) {
        u = &rows_[u->next - 1][p[i + 1]];
        if (longer_ && u->next) [[unlikely]] {
          u = Longer(u, p, i, n, last);
          if (!u) break;
        }
      } else if (!last) {
        break;
      }
    }
    i += u->bytes;
    for (int k = 0; k < u->count; ++k) *o++ = u->u[k];
  }
  return {i, static_cast<std::size_t>(o - out)};
}

}  // namespace pd::codepage
