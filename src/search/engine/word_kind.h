#pragma once
// Words as the Japanese editors see them: characters fall into kinds, and a word is a run
// of one kind. A hit that must be a whole word begins and ends where the kind changes or
// the line ends.
#include <cstddef>

#include "common/text.h"

namespace pd::search::engine {

enum class WordKind : unsigned char {
  Other,      // blanks, signs, and every script not named here: each is a word of its own
  Ascii,      // ASCII letters, digits and _
  FullWidth,  // full-width letters, digits and ＿
  Hiragana,
  Katakana,   // with ー and the iteration marks ヽヾ
  HalfWidth,  // half-width katakana, with ｰ and the voicing marks
  Kanji,      // with 々 and 〆, and the ideographs of planes 2 and 3
};

// The kind of a unit; a low surrogate is Other here (its pair's high one tells).
WordKind KindOf(char16_t unit);

// The kind of the character that ends just before line[at], 0 < at <= length.
WordKind KindBefore(TextView line, std::size_t at);

// Whether a word edge lies between a character of kind `before` and line[at].
bool IsWordEdgeAfter(WordKind before, TextView line, std::size_t at);

// Whether a word edge lies before line[at] (0 <= at <= length): at either end of the
// line, or between two characters of which one is Other or whose kinds differ; never
// inside a surrogate pair.
bool IsWordEdge(TextView line, std::size_t at);

// Whether line[from, from + length) is a whole word in the line.
inline bool IsWholeWord(TextView line, std::size_t from, std::size_t length) {
  return IsWordEdge(line, from) && IsWordEdge(line, from + length);
}

}  // namespace pd::search::engine
