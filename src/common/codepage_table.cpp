#include "common/codepage_table.h"

#include <cstring>
#include <string>

#include "common/codepage.h"
#include "common/utf8.h"

namespace pd::codepage {

namespace {

Text DecodeBytes(std::initializer_list<unsigned char> bytes) {
  std::string s;
  for (unsigned char b : bytes) s.push_back(static_cast<char>(b));
  return pd::codepage::Decode(s);
}

}  // namespace

const DecodeTable& DecodeTable::System() {
  static const DecodeTable table;
  return table;
}

DecodeTable::DecodeTable() {
  // "あ" in UTF-8: a system code page that decodes it to one character is UTF-8.
  if (DecodeBytes({0xE3, 0x81, 0x82}) == u"\u3042") {
    utf8_ = true;
    return;
  }
  auto toUnits = [](const Text& t, Units& u) {
    u.count = static_cast<std::uint8_t>(t.size() > 2 ? 2 : t.size());
    for (std::size_t i = 0; i < u.count; ++i) u.u[i] = t[i];
  };
  std::array<Text, 256> single;
  for (int b = 0; b < 256; ++b) {
    single[b] = DecodeBytes({static_cast<unsigned char>(b)});
    toUnits(single[b], single_[b]);
    if (b < 0x80 && !(single[b].size() == 1 && single[b][0] == b)) asciiSame_ = false;
  }
  // A lead byte is one that the converter joins with a following byte into fewer
  // characters than the two bytes give alone.
  int leads = 0;
  for (int b = 0x80; b < 256; ++b) {
    for (int t : {0x40, 0x41, 0x80, 0xA1}) {
      Text pair = DecodeBytes({static_cast<unsigned char>(b), static_cast<unsigned char>(t)});
      if (pair.size() < single[b].size() + single[t].size()) {
        lead_[b] = static_cast<std::uint8_t>(++leads);
        break;
      }
    }
  }
  if (leads == 0) return;
  pairs_ = std::make_unique<std::array<Units, 256>[]>(leads);
  for (int b = 0x80; b < 256; ++b) {
    if (!lead_[b]) continue;
    auto& row = pairs_[lead_[b] - 1];
    for (int t = 0; t < 256; ++t) {
      auto lead = static_cast<unsigned char>(b), trail = static_cast<unsigned char>(t);
      Text pair = DecodeBytes({lead, trail});
      toUnits(pair, row[t]);
      row[t].bytes = 2;
      // A pair the converter does not know may cost it only the lead byte, so that the
      // second byte starts the next character (it matters when that byte is a lead too).
      if (pair.size() == 2 && lead_[t]) {
        Text three = DecodeBytes({lead, trail, 0x41});
        Text rest = DecodeBytes({trail, 0x41});
        if (three == pair.substr(0, 1) + rest) {
          row[t].count = 1;
          row[t].bytes = 1;
        }
      }
    }
  }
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
    const Units* u;
    if (lead_[b]) {
      if (i + 1 < n) {
        u = &pairs_[lead_[b] - 1][p[i + 1]];
        i += u->bytes;
      } else if (last) {
        u = &single_[b];
        ++i;
      } else {
        break;
      }
    } else {
      u = &single_[b];
      ++i;
    }
    for (int k = 0; k < u->count; ++k) *o++ = u->u[k];
  }
  return {i, static_cast<std::size_t>(o - out)};
}

}  // namespace pd::codepage
