#include "search/engine/word_kind.h"

namespace pd::search::engine {

WordKind KindOf(char16_t u) {
  if (u < 0x80) {
    const bool word = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                      (u >= u'a' && u <= u'z') || u == u'_';
    return word ? WordKind::Ascii : WordKind::Other;
  }
  if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A) ||
      u == 0xFF3F)
    return WordKind::FullWidth;
  if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E) return WordKind::Hiragana;
  if ((u >= 0x30A1 && u <= 0x30FA) || (u >= 0x30FC && u <= 0x30FE) || (u >= 0x31F0 && u <= 0x31FF))
    return WordKind::Katakana;
  if (u >= 0xFF66 && u <= 0xFF9F) return WordKind::HalfWidth;
  if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) ||
      u == 0x3005 || u == 0x3006)
    return WordKind::Kanji;
  // A high surrogate of planes 2 and 3, the ideographs; a low one is its pair's.
  if (u >= 0xD840 && u <= 0xD8BF) return WordKind::Kanji;
  return WordKind::Other;
}

namespace {
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
}  // namespace

WordKind KindBefore(TextView line, std::size_t at) {
  if (IsLowSurrogate(line[at - 1]) && at >= 2) return KindOf(line[at - 2]);
  return KindOf(line[at - 1]);
}

bool IsWordEdgeAfter(WordKind before, TextView line, std::size_t at) {
  if (at >= line.size()) return true;
  if (IsLowSurrogate(line[at])) return false;  // inside a pair
  const WordKind after = KindOf(line[at]);
  return before == WordKind::Other || after == WordKind::Other || before != after;
}

bool IsWordEdge(TextView line, std::size_t at) {
  if (at == 0) return true;
  return IsWordEdgeAfter(KindBefore(line, at), line, at);
}

}  // namespace pd::search::engine
