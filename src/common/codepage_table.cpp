#include "common/codepage_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/codepage.h"
#include "common/jisx0212.h"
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

const DecodeTable* DecodeTable::EucJp() {
  static const DecodeTable* table = [] {
    constexpr unsigned kShiftJis = 932;
    if (!HasCodePage(kShiftJis)) return static_cast<const DecodeTable*>(nullptr);
    return static_cast<const DecodeTable*>(new DecodeTable(EucJpTag{}, Table(kShiftJis)));
  }();
  return table;
}

namespace {
constexpr unsigned kEucJpCodePage = 51932;  // the number Windows gives EUC-JP
}  // namespace

DecodeTable::DecodeTable(EucJpTag, const DecodeTable& shiftJis) : codePage_(kEucJpCodePage) {
  auto put = [](Units& u, const char16_t* units, std::size_t count, int bytes) {
    u.count = static_cast<std::uint8_t>(count > 2 ? 2 : count);
    for (std::size_t i = 0; i < u.count; ++i) u.u[i] = units[i];
    u.bytes = static_cast<std::uint8_t>(bytes);
  };
  const char16_t bad = 0xFFFD;
  rows_.reserve(94 + 2 + 95);  // rows are taken by reference while later ones are added
  auto fromShiftJis = [&](Units& u, std::initializer_list<unsigned char> bytes, int read) {
    unsigned char in[2];
    std::size_t n = 0;
    for (unsigned char b : bytes) in[n++] = b;
    char16_t out[4];
    auto r = shiftJis.Decode(in, n, true, out);
    put(u, out, r.written, read);
  };
  auto newRow = [&](Units& lead) -> Row& {
    rows_.emplace_back();
    lead.next = static_cast<std::uint16_t>(rows_.size());
    return rows_.back();
  };
  // A row whose every byte breaks the character: the lead's `bytes` alone give U+FFFD.
  auto fillBroken = [&](Row& row, int bytes) {
    for (auto& u : row) put(u, &bad, 1, bytes);
  };
  for (int b = 0; b < 256; ++b) {
    const char16_t unit = static_cast<char16_t>(b);
    if (b < 0x80) put(single_[b], &unit, 1, 1);
    else put(single_[b], &bad, 1, 1);
  }
  // JIS X 0208: row and cell as two bytes A1-FE; in Shift-JIS, the same character by the
  // standard arithmetic on its JIS form (j1, j2 of 21-7E).
  for (int lead = 0xA1; lead <= 0xFE; ++lead) {
    Row& row = newRow(single_[lead]);
    fillBroken(row, 1);
    const int j1 = lead - 0x80;
    const int s1 = ((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0);
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      const int j2 = trail - 0x80;
      const int s2 = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E);
      fromShiftJis(row[trail],
                   {static_cast<unsigned char>(s1), static_cast<unsigned char>(s2)}, 2);
    }
  }
  // 8E: half-width katakana, the single bytes A1-DF of Shift-JIS.
  {
    Row& row = newRow(single_[0x8E]);
    fillBroken(row, 1);
    for (int trail = 0xA1; trail <= 0xDF; ++trail)
      fromShiftJis(row[trail], {static_cast<unsigned char>(trail)}, 2);
  }
  // 8F: JIS X 0212, three bytes. Rows without a character share one row of U+FFFD.
  {
    Row& second = newRow(single_[0x8F]);
    fillBroken(second, 1);
    std::uint16_t emptyRow = 0;
    for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
      const unsigned rowNo = static_cast<unsigned>(b2 - 0xA0);
      bool any = false;
      for (unsigned cell = 1; cell <= 94 && !any; ++cell) any = Jisx0212Unit(rowNo, cell) != 0;
      Units& entry = second[b2];
      put(entry, &bad, 1, 2);  // what 8F and this byte give at the end of the input
      if (!any && emptyRow) {
        entry.next = emptyRow;
        continue;
      }
      rows_.emplace_back();
      entry.next = static_cast<std::uint16_t>(rows_.size());
      if (!any) emptyRow = entry.next;
      Row& third = rows_.back();
      fillBroken(third, 2);
      for (int b3 = 0xA1; b3 <= 0xFE; ++b3) {
        char16_t u = Jisx0212Unit(rowNo, static_cast<unsigned>(b3 - 0xA0));
        if (!u) u = bad;
        put(third[b3], &u, 1, 3);
      }
    }
  }
  longer_ = true;
  WorkOutFacts();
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
