#include "search/engine/reference_ssf.h"

#include <string>

#include "common/codepage.h"
#include "common/jisx0212.h"
#include "search/engine/case_table.h"
#include "search/engine/encoding_judge.h"
#include "search/engine/regex_matcher.h"
#include "search/engine/word_kind.h"
#include "search/results/result_entry.h"

namespace pd::search::engine::test {

using results::ResultEntry;

namespace {

// One code point from p: its value and length, or length 0 when no valid sequence
// starts at p (length -1: the bytes end inside a sequence).
struct CodePoint {
  char32_t value;
  int length;
};
CodePoint ReadCodePoint(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  if (c < 0x80) return {c, 1};
  int n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0) return {0, 0};
  char32_t v = c & (0xFF >> (n + 1));
  for (int k = 1; k < n; ++k) {
    if (i + k >= s.size()) {
      // Incomplete: would a continuation make it valid? Check what is there so far.
      return {0, -1};
    }
    if ((b(k) & 0xC0) != 0x80) return {0, 0};
    v = (v << 6) | (b(k) & 0x3F);
  }
  static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < minimum[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return {0, 0};
  return {v, n};
}

Text DecodeUtf8Plain(std::string_view s) {
  Text out;
  for (std::size_t i = 0; i < s.size();) {
    CodePoint cp = ReadCodePoint(s, i);
    if (cp.length <= 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (cp.value >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp.value - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp.value - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp.value));
    }
    i += static_cast<std::size_t>(cp.length);
  }
  return out;
}

// The full-width forms of the half-width signs and katakana U+FF61-FF9F, in their order
// (the voicing marks on their own last).
constexpr std::u16string_view kHalfWidthForms =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
    u"ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
// The half-width letters that take a mark, each above the letter it makes.
constexpr std::u16string_view kVoiceable = u"ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎｳﾜｦ";
constexpr std::u16string_view kVoiced = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴヷヺ";
constexpr std::u16string_view kSemiVoiceable = u"ﾊﾋﾌﾍﾎ";
constexpr std::u16string_view kSemiVoiced = u"パピプペポ";

char16_t FoldWidthKana(char16_t u) {
  if (u >= 0xFF01 && u <= 0xFF5E) return static_cast<char16_t>(u - 0xFF01 + u'!');
  if (u == 0x3000) return u' ';
  if (u >= 0xFF61 && u <= 0xFF9F) return kHalfWidthForms[u - 0xFF61];
  if (u >= 0x3041 && u <= 0x3096) return static_cast<char16_t>(u - 0x3041 + 0x30A1);
  if (u == 0x309D || u == 0x309E) return static_cast<char16_t>(u - 0x309D + 0x30FD);
  return u;
}

// The voiced letter a half-width letter and the mark after it make, or 0.
char16_t VoicedLetter(char16_t letter, char16_t mark) {
  const bool voiced = mark == 0xFF9E, semi = mark == 0xFF9F;
  if (!voiced && !semi) return 0;
  std::u16string_view from = voiced ? kVoiceable : kSemiVoiceable;
  std::size_t at = from.find(letter);
  if (at == std::u16string_view::npos) return 0;
  return (voiced ? kVoiced : kSemiVoiced)[at];
}

// One folded character of `line` from `at`: its unit, and the line units it took.
struct FoldedCharacter {
  char16_t unit;
  std::size_t units;
};
FoldedCharacter FoldAt(TextView line, std::size_t at, int caseMode, bool foldWidthKana) {
  FoldedCharacter c{line[at], 1};
  if (foldWidthKana) {
    char16_t joined = at + 1 < line.size() ? VoicedLetter(line[at], line[at + 1]) : 0;
    c = joined ? FoldedCharacter{joined, 2} : FoldedCharacter{FoldWidthKana(line[at]), 1};
  }
  if (caseMode == 0) c.unit = SystemUpperTable().upper[c.unit];
  return c;
}

std::vector<Text> SplitLines(TextView fileText) {
  std::vector<Text> lines;
  Text line;
  bool open = false;
  for (std::size_t i = 0; i < fileText.size(); ++i) {
    char16_t c = fileText[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < fileText.size() && fileText[i + 1] == u'\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace

HitList ReferenceSsfHits(TextView path, TextView fileText, TextView searchText, int caseMode,
                         bool foldWidthKana, std::size_t lineTextUnits, bool wholeWord) {
  HitList hits;
  if (caseMode != 0 && caseMode != 1) return hits;
  Text wanted;
  for (std::size_t i = 0; i < searchText.size();) {
    FoldedCharacter c = FoldAt(searchText, i, caseMode, foldWidthKana);
    wanted.push_back(c.unit);
    i += c.units;
  }
  const std::vector<Text> lines = SplitLines(fileText);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const TextView l = lines[n];
    for (std::size_t j = 0; j < l.size(); ++j) {
      if (foldWidthKana && j > 0 && VoicedLetter(l[j - 1], l[j])) continue;
      Text folded;
      std::size_t end = j;
      while (folded.size() < wanted.size() && end < l.size()) {
        FoldedCharacter c = FoldAt(l, end, caseMode, foldWidthKana);
        folded.push_back(c.unit);
        end += c.units;
      }
      if (folded != wanted) continue;
      if (wholeWord && !IsWholeWord(l, j, end - j)) continue;
      hits.entries.push_back(ResultEntry(path, n + 1, j + 1, l.substr(0, lineTextUnits)));
      hits.lengths.push_back(end - j);
    }
  }
  return hits;
}

std::vector<Text> ReferenceSsf(TextView path, TextView fileText, TextView searchText,
                               int caseMode, std::size_t lineTextUnits) {
  return ReferenceSsfHits(path, fileText, searchText, caseMode, false, lineTextUnits).entries;
}

HitList ReferenceRegexHits(TextView path, TextView fileText, TextView pattern,
                           const MatchOptions& options, std::size_t lineTextUnits) {
  HitList hits;
  auto regex = RegexMatcher::Compile(pattern, options);
  if (!regex || options.FindsNothing()) return hits;
  auto scratch = regex->NewScratch();
  std::vector<RegexMatcher::Match> found;
  const std::vector<Text> lines = SplitLines(fileText);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const TextView l = lines[n];
    regex->Matches(l.data(), l.size(), *scratch, found);
    for (const auto& m : found) {
      if (options.wholeWord && !IsWholeWord(l, m.from, m.length)) continue;
      hits.entries.push_back(ResultEntry(path, n + 1, m.from + 1, l.substr(0, lineTextUnits)));
      hits.lengths.push_back(m.length);
    }
  }
  return hits;
}

namespace {

unsigned char At(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
bool EucByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

Text Utf16Units(std::string_view s, bool le) {
  Text out;
  std::size_t i = 0;
  for (; i + 1 < s.size(); i += 2)
    out.push_back(static_cast<char16_t>(le ? At(s, i) | (At(s, i + 1) << 8)
                                           : (At(s, i) << 8) | At(s, i + 1)));
  if (i < s.size()) out.push_back(0xFFFD);
  return out;
}

// The UTF-16 byte order of a file's first sample: 1 LE, 2 BE, 0 none. The order whose
// high halves hold two NULs at least and twice those of the low halves, whose units
// have a line end or are half of them below 256, and of which one unit in 64 at most
// is a stray.
int Utf16Order(std::string_view head) {
  std::string_view whole = head.substr(0, head.size() / 2 * 2);
  std::size_t nulAt[2] = {0, 0};
  for (std::size_t i = 0; i < whole.size(); ++i)
    if (At(whole, i) == 0) ++nulAt[i % 2];
  const bool le = nulAt[1] > nulAt[0];
  const std::size_t high = nulAt[le ? 1 : 0], low = nulAt[le ? 0 : 1];
  if (high < 2 || high < 2 * low) return 0;
  Text u = Utf16Units(whole, le);
  std::size_t strays = 0;
  bool lineEnd = false;
  auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  for (std::size_t k = 0; k < u.size(); ++k) {
    char16_t c = u[k];
    if (isHigh(c) && k + 1 < u.size() && !isLow(u[k + 1])) ++strays;
    if (isLow(c) && !(k > 0 && isHigh(u[k - 1]))) ++strays;
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\v' && c != u'\f' && c != u'\r') ++strays;
    if (c == 0xFFFE || c == 0xFFFF || (c >> 8) == 0x0A || (c >> 8) == 0x0D) ++strays;
    if (c == u'\n' || c == u'\r') lineEnd = true;
  }
  if (strays > u.size() / 64) return 0;
  if (!lineEnd && 2 * high < u.size()) return 0;
  return le ? 1 : 2;
}

// The length of a JIS escape at i, 0 when there is none (the whole file is there).
std::size_t JisEscapeAt(std::string_view s, std::size_t i) {
  for (std::string_view e : {"\x1B(B", "\x1B(J", "\x1B(I", "\x1B$@", "\x1B$B", "\x1B$(@", "\x1B$(B",
                             "\x1B$(D"})
    if (s.substr(i, e.size()) == e) return e.size();
  return 0;
}

// A JIS X 0208 row and cell (1..94) in Shift-JIS.
std::string ShiftJisOf(int row, int cell) {
  int s1 = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
  int s2 = row % 2 ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
  return {static_cast<char>(s1), static_cast<char>(s2)};
}

Text DecodeEucJpPlain(std::string_view s) {
  Text out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = At(s, i);
    auto next = [&](std::size_t k) { return i + k < s.size() ? At(s, i + k) : 0; };
    if (b < 0x80) {
      out.push_back(b);
      ++i;
    } else if (EucByte(b) && EucByte(next(1))) {
      out += codepage::DecodeIn(932, ShiftJisOf(b - 0xA0, next(1) - 0xA0));
      i += 2;
    } else if (b == 0x8E && next(1) >= 0xA1 && next(1) <= 0xDF) {
      out += codepage::DecodeIn(932, std::string(1, static_cast<char>(next(1))));
      i += 2;
    } else if (b == 0x8F && EucByte(next(1))) {
      char16_t u = EucByte(next(2)) ? codepage::Jisx0212Unit(next(1) - 0xA0u, next(2) - 0xA0u) : 0;
      out.push_back(u ? u : char16_t{0xFFFD});
      i += EucByte(next(2)) ? 3 : 2;
    } else {
      out.push_back(0xFFFD);
      ++i;
    }
  }
  return out;
}

Text DecodeIso2022JpPlain(std::string_view s) {
  enum { kAscii, kKana, kTwo, kThree } set = kAscii;
  Text out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = At(s, i);
    if (std::size_t len = JisEscapeAt(s, i)) {
      char f = s[i + len - 1];
      set = s[i + 1] == '(' ? (f == 'I' ? kKana : kAscii) : (f == 'D' ? kThree : kTwo);
      i += len;
    } else if (b >= 0x80) {
      out.push_back(0xFFFD);
      ++i;
    } else if (b <= 0x20 || b == 0x7F || set == kAscii) {
      out.push_back(b);
      ++i;
    } else if (set == kKana) {
      out.push_back(b <= 0x5F ? static_cast<char16_t>(0xFF61 + b - 0x21) : char16_t{0xFFFD});
      ++i;
    } else if (i + 1 < s.size() && At(s, i + 1) > 0x20 && At(s, i + 1) < 0x7F) {
      std::string euc;
      if (set == kThree) euc.push_back('\x8F');
      euc.push_back(static_cast<char>(b | 0x80));
      euc.push_back(static_cast<char>(At(s, i + 1) | 0x80));
      out += DecodeEucJpPlain(euc);
      i += 2;
    } else {
      out.push_back(0xFFFD);
      ++i;
    }
  }
  return out;
}

}  // namespace

bool ReferenceIsBinary(std::string_view bytes, std::size_t sampleBytes) {
  for (std::string_view bom : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
    if (bytes.substr(0, bom.size()) == bom) return false;
  std::string_view head = bytes.substr(0, sampleBytes);
  return head.find('\0') != std::string_view::npos && !Utf16Order(head);
}

Text ReferenceDecode(std::string_view bytes, std::size_t sampleBytes) {
  auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
  if (starts("\xEF\xBB\xBF")) return DecodeUtf8Plain(bytes.substr(3));
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) return Utf16Units(bytes.substr(2), bytes[0] == '\xFF');
  std::string_view head = bytes.substr(0, sampleBytes);
  bool binary = false;
  if (head.find('\0') != std::string_view::npos) {
    if (int order = Utf16Order(head)) return Utf16Units(bytes, order == 1);
    binary = true;
  }
  const bool textRules = !binary && codepage::HasCodePage(932);
  // The weighing of a sample is the judge's own, tested on its own; here, where it is
  // asked and what follows from it.
  auto sampleAt = [&](std::size_t q) {
    std::string_view sample = bytes.substr(q, sampleBytes);
    return std::pair{reinterpret_cast<const unsigned char*>(sample.data()), sample.size()};
  };
  bool escapesText = false;
  std::size_t q = 0;
  for (; q < bytes.size() && At(bytes, q) < 0x80; ++q) {
    if (!textRules || escapesText || !JisEscapeAt(bytes, q)) continue;
    auto [p, n] = sampleAt(q);
    if (SampleIsIso2022Jp(p, n)) return DecodeIso2022JpPlain(bytes);
    escapesText = true;
  }
  if (q == bytes.size()) return DecodeUtf8Plain(bytes);  // ASCII reads the same either way
  auto [p, n] = sampleAt(q);
  const Encoding e = JudgeSample(p, n, textRules);
  if (e == Encoding::Utf8) return DecodeUtf8Plain(bytes);
  if (e == Encoding::EucJp) return DecodeEucJpPlain(bytes);
  return codepage::Decode(bytes);
}

}  // namespace pd::search::engine::test
