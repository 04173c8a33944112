#include "search/engine/byte_plans.h"

#include <algorithm>
#include <bitset>
#include <optional>

namespace pd::search::engine {

namespace {

bool IsAscii(TextView t) {
  return std::all_of(t.begin(), t.end(), [](char16_t u) { return u < 0x80; });
}

constexpr std::size_t kMostForms = 8;

// The raw scan looks for the bytes of the text's first this many units: a hit holds them
// as it holds the whole text's, and the lines they are found in are searched in full
// (a text may be as large as the clipboard's).
constexpr std::size_t kRawFormUnits = 1024;

TextView RawFormPart(TextView text) { return text.substr(0, kRawFormUnits); }

}  // namespace

bool LineMatcher::RawPlan::AddCodePageForms(const codepage::DecodeTable* table,
                                             const std::vector<char16_t>& units,
                                             const Pairs& pairs, std::vector<RawFilter>& list) {
  if (!table) return false;
  std::vector<char16_t> wanted(units);
  for (auto [letter, mark] : pairs) wanted.insert(wanted.end(), {letter, mark});
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  const std::vector<UnitForms> forms = CodePageFormsOfEach(*table, wanted, kMostForms);
  auto of = [&](char16_t u) -> const UnitForms& {
    return forms[std::lower_bound(wanted.begin(), wanted.end(), u) - wanted.begin()];
  };
  for (char16_t u : units) {
    const UnitForms& f = of(u);
    if (!f.ok) return false;
    for (const std::string& form : f.forms) list.emplace_back(form, false);
  }
  for (auto [letter, mark] : pairs) {
    const UnitForms &first = of(letter), &second = of(mark);
    if (!first.ok || !second.ok || first.forms.size() * second.forms.size() > kMostForms)
      return false;
    for (const std::string& f : first.forms)
      for (const std::string& g : second.forms) list.emplace_back(f + g, false);
  }
  return true;
}

void LineMatcher::RawPlan::AddSources(const std::vector<char16_t>& units, const Pairs& pairs,
                                          const codepage::DecodeTable& table) {
  std::string form;
  for (char16_t u : units) {
    if (PlainUtf8(TextView(&u, 1), form)) utf8.emplace_back(form, false);
    else utf8Ok = false;
  }
  for (auto [letter, mark] : pairs) {
    const char16_t pair[] = {letter, mark};
    PlainUtf8(TextView(pair, 2), form);
    utf8.emplace_back(form, false);
  }
  if (!AddCodePageForms(&table, units, pairs, codePage)) codePageOk = false;
  if (!AddCodePageForms(codepage::DecodeTable::EucJp(), units, pairs, eucJp)) eucJpOk = false;
}

void LineMatcher::RawPlan::CapFilters() {
  utf8Ok = utf8Ok && utf8.size() <= kMostFilters;
  codePageOk = codePageOk && codePage.size() <= kMostFilters;
  eucJpOk = eucJpOk && eucJp.size() <= kMostFilters;
}

std::shared_ptr<const LineMatcher::RawPlan> LineMatcher::RawPlan::Make(
    TextView folded, MatchOptions options, const FoldTable* fold,
    const codepage::DecodeTable& table) {
  if (folded.empty() || !table.KeepsAscii()) return nullptr;
  if (IsAscii(folded)) return MakeAscii(RawFormPart(folded), options, fold, table);
  if (options.foldWidthKana) return MakeFolded(folded, *fold, table);
  return MakeExact(folded, options, table);
}

std::shared_ptr<const LineMatcher::RawPlan> LineMatcher::RawPlan::AnyOf(
    const std::vector<std::shared_ptr<const RawPlan>>& parts) {
  if (parts.empty()) return nullptr;
  for (const auto& p : parts)
    if (!p) return nullptr;
  if (parts.size() == 1) return parts.front();
  auto plan = std::make_shared<RawPlan>();
  plan->codePageIsUtf8 = parts.front()->codePageIsUtf8;
  for (const auto& p : parts) {
    plan->ascii.insert(plan->ascii.end(), p->ascii.begin(), p->ascii.end());
    plan->utf8.insert(plan->utf8.end(), p->utf8.begin(), p->utf8.end());
    plan->codePage.insert(plan->codePage.end(), p->codePage.begin(), p->codePage.end());
    plan->eucJp.insert(plan->eucJp.end(), p->eucJp.begin(), p->eucJp.end());
    plan->utf8Ok = plan->utf8Ok && p->utf8Ok;
    plan->codePageOk = plan->codePageOk && p->codePageOk;
    plan->eucJpOk = plan->eucJpOk && p->eucJpOk;
  }
  // A file of plain ASCII still needs every literal's filter: it is not passed over whole
  // (see LineMatcher::CollectWholeFile).
  plan->sameBytes = false;
  plan->CapFilters();
  return plan;
}

std::shared_ptr<const LineMatcher::RawPlan> LineMatcher::RawPlan::MakeAscii(
    TextView folded, MatchOptions options, const FoldTable* fold,
    const codepage::DecodeTable& table) {
  const bool caseless = options.IgnoresCase();
  if (fold && !(caseless ? fold->asciiUpper() : fold->asciiSame())) return nullptr;
  auto plan = std::make_shared<RawPlan>();
  plan->codePageIsUtf8 = table.IsUtf8();
  std::string form;
  PlainUtf8(folded, form);
  // One filter, its bytes shared by every encoding's list.
  const RawFilter same(std::move(form), caseless);
  for (auto* list : {&plan->ascii, &plan->utf8, &plan->codePage, &plan->eucJp})
    list->push_back(same);
  if (fold) {
    std::bitset<0x80> inText;  // a text may be as large as the clipboard's
    for (char16_t u : folded) inText.set(u);
    // In UTF-8 the full-width forms all begin EF BC or EF BD: one filter finds them all.
    std::vector<char16_t> fullWidth, others;
    for (unsigned u = 0x80; u < 0x10000; ++u) {
      const char16_t to = (*fold)[static_cast<char16_t>(u)];
      if (to >= 0x80 || !inText[to]) continue;
      (u >= 0xFF01 && u <= 0xFF5E ? fullWidth : others).push_back(static_cast<char16_t>(u));
    }
    plan->AddSources(others, {}, table);
    if (!fullWidth.empty()) {
      plan->utf8.emplace_back(std::string("\xEF\xBD"), std::string("\x00\x01", 2));
      if (!AddCodePageForms(&table, fullWidth, {}, plan->codePage)) plan->codePageOk = false;
      if (!AddCodePageForms(codepage::DecodeTable::EucJp(), fullWidth, {}, plan->eucJp))
        plan->eucJpOk = false;
    }
    plan->CapFilters();
  }
  plan->sameBytes = plan->utf8Ok && plan->codePageOk && plan->eucJpOk &&
                    plan->utf8.size() == 1 && plan->codePage.size() == 1 &&
                    plan->eucJp.size() == 1;
  return plan;
}

std::shared_ptr<const LineMatcher::RawPlan> LineMatcher::RawPlan::MakeFolded(
    TextView folded, const FoldTable& fold, const codepage::DecodeTable& table) {
  struct Sources {
    std::vector<char16_t> units;
    Pairs pairs;
    bool usable = true;  // no ASCII unit, surrogate or U+FFFD among them
  };
  auto sourcesOf = [&](char16_t c) {
    Sources s;
    for (unsigned u = 0; u < 0x10000; ++u) {
      if (fold[static_cast<char16_t>(u)] != c) continue;
      if (u < 0x80 || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFD) s.usable = false;
      s.units.push_back(static_cast<char16_t>(u));
    }
    if (fold.joins())
      for (char16_t letter = 0xFF61; letter <= 0xFF9D; ++letter)
        for (char16_t mark : {u'\uFF9E', u'\uFF9F'})
          if (char16_t j = JoinHalfWidthVoiced(letter, mark); j && fold[j] == c)
            s.pairs.emplace_back(letter, mark);
    return s;
  };
  std::optional<Sources> best;
  // The first few different units are enough to find one with few forms (a text may be
  // as large as the clipboard's).
  constexpr std::size_t kMostLookedAt = 16;
  std::bitset<0x10000> seen;
  for (std::size_t i = 0, looked = 0; i < folded.size() && looked < kMostLookedAt; ++i) {
    if (seen[folded[i]]) continue;
    seen.set(folded[i]);
    ++looked;
    Sources s = sourcesOf(folded[i]);
    if (s.usable && (!best || s.units.size() + s.pairs.size() <
                                  best->units.size() + best->pairs.size()))
      best = std::move(s);
  }
  if (!best) return nullptr;
  auto plan = std::make_shared<RawPlan>();
  plan->codePageIsUtf8 = table.IsUtf8();
  plan->AddSources(best->units, best->pairs, table);
  plan->CapFilters();
  return plan;
}

std::shared_ptr<const LineMatcher::RawPlan> LineMatcher::RawPlan::MakeExact(
    TextView text, MatchOptions options, const codepage::DecodeTable& table) {
  if (!options.Exact()) return nullptr;
  auto plan = std::make_shared<RawPlan>();
  plan->codePageIsUtf8 = table.IsUtf8();
  std::string form;
  if (PlainUtf8(RawFormPart(text), form)) plan->utf8.emplace_back(form, false);
  else plan->utf8Ok = false;
  char16_t probe = *std::find_if(text.begin(), text.end(), [](char16_t u) { return u >= 0x80; });
  if (!AddCodePageForms(&table, {probe}, {}, plan->codePage)) plan->codePageOk = false;
  if (!AddCodePageForms(codepage::DecodeTable::EucJp(), {probe}, {}, plan->eucJp))
    plan->eucJpOk = false;
  return plan;
}

}  // namespace pd::search::engine
