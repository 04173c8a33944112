#pragma once
// The line matcher's byte plans (see line_matcher.h): the byte strings the raw scan looks
// for in a file's bytes, by what is known of its encoding. Made once from the folded text,
// shared by every copy of the matcher. Only the line matcher's own files include this.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/codepage_table.h"
#include "common/text.h"
#include "search/engine/encoding_judge.h"
#include "search/engine/line_matcher.h"
#include "search/engine/match_options.h"
#include "search/engine/raw_scan.h"
#include "search/engine/width_kana_fold.h"

namespace pd::search::engine {

// The byte strings the raw scan looks for, by what is known of the file's encoding.
struct LineMatcher::RawPlan {
  std::vector<RawFilter> ascii;  // while the bytes are all ASCII
  std::vector<RawFilter> utf8;
  std::vector<RawFilter> codePage;
  std::vector<RawFilter> eucJp;
  bool utf8Ok = true;
  bool codePageOk = true;
  bool eucJpOk = true;
  // Every encoding looks for the same bytes: where none are, the encoding is of no account.
  bool sameBytes = false;

  bool codePageIsUtf8 = false;

  const std::vector<RawFilter>* For(Encoding enc) const {
    if (enc == Encoding::Undecided) return &ascii;
    if (enc == Encoding::Utf8 || (enc == Encoding::CodePage && codePageIsUtf8))
      return utf8Ok ? &utf8 : nullptr;
    if (enc == Encoding::CodePage) return codePageOk ? &codePage : nullptr;
    if (enc == Encoding::EucJp) return eucJpOk ? &eucJp : nullptr;
    return nullptr;  // UTF-16 and ISO-2022-JP are decoded
  }

  using Pairs = std::vector<std::pair<char16_t, char16_t>>;  // half-width letter and mark

  // Adds the forms of each unit in a code page's table, and of each pair the forms of its
  // letter followed by each form of its mark. False when there is no table, or a unit or
  // a pair has too many forms.
  static bool AddCodePageForms(const codepage::DecodeTable* table,
                               const std::vector<char16_t>& units, const Pairs& pairs,
                               std::vector<RawFilter>& list);

  // Adds the UTF-8, code-page and EUC-JP forms of units and pairs that can stand for a
  // unit of the text.
  void AddSources(const std::vector<char16_t>& units, const Pairs& pairs,
                  const codepage::DecodeTable& table);

  // The more forms, the more passes over the bytes: past this many, decoding is as fast.
  static constexpr std::size_t kMostFilters = 32;
  void CapFilters();

  // The plan for the folded text (the text itself when nothing is folded), `fold` the
  // table it was folded by (null when none).
  static std::shared_ptr<const RawPlan> Make(TextView folded, MatchOptions options,
                                             const FoldTable* fold,
                                             const codepage::DecodeTable& table);

  // Any of several plans: where the filters of one find no candidate, the others' may.
  // Null when one of them is (its literal can't be looked for in the bytes).
  static std::shared_ptr<const RawPlan> AnyOf(const std::vector<std::shared_ptr<const RawPlan>>& parts);

  // A text that is ASCII once folded: its bytes, in any encoding, with the letters in
  // either case when case is ignored; and the forms of every non-ASCII unit that folds
  // onto one of its units (U+0131 and U+017F onto I and S, full-width forms onto ASCII).
  static std::shared_ptr<const RawPlan> MakeAscii(TextView folded, MatchOptions options,
                                                  const FoldTable* fold,
                                                  const codepage::DecodeTable& table);

  // A text with a non-ASCII unit, width and kana folded: every unit that folds onto the
  // text's unit of fewest such forms, and every letter-and-mark pair that does. No plain
  // ASCII byte holds it.
  static std::shared_ptr<const RawPlan> MakeFolded(TextView folded, const FoldTable& fold,
                                                   const codepage::DecodeTable& table);

  // A text with a non-ASCII unit, compared exactly: its UTF-8 form, and in a code page
  // the forms of its first non-ASCII unit.
  static std::shared_ptr<const RawPlan> MakeExact(TextView text, MatchOptions options,
                                                  const codepage::DecodeTable& table);
};

}  // namespace pd::search::engine
