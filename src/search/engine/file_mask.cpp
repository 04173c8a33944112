#include "search/engine/file_mask.h"

#include <algorithm>
#include <utility>

#include "common/wildcard.h"
#include "search/engine/case_table.h"

namespace pd::search::engine {

namespace {

bool IsWild(char16_t c) { return c == u'*' || c == u'?'; }
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool HasWild(TextView s) { return std::any_of(s.begin(), s.end(), IsWild); }

// Whether the name's units, upper-cased, are `folded`.
bool SameFolded(TextView name, TextView folded, const char16_t* upper) {
  for (std::size_t i = 0; i < folded.size(); ++i)
    if (upper[name[i]] != folded[i]) return false;
  return true;
}

// The mask's entries: split at the separators outside quotes, the quotes taken away.
std::vector<Text> Entries(TextView text) {
  std::vector<Text> out;
  Text entry;
  bool quoted = false;
  for (char16_t c : text) {
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && (c == u';' || c == u',' || c == u' ' || c == u'\t')) {
      if (!entry.empty()) out.push_back(std::move(entry));
      entry.clear();
    } else {
      entry.push_back(c);
    }
  }
  if (!entry.empty()) out.push_back(std::move(entry));
  return out;
}

}  // namespace

NamePattern::NamePattern(Text pattern, const char16_t* upper) : upper_(upper) {
  // The Windows endings first: "x." is x without a dot, "x.*" is x.* or x itself (and
  // "x*.*" is x*, which holds both).
  if (pattern.size() > 1 && pattern.back() == u'.' &&
      pattern.find_first_not_of(u'.') != Text::npos) {
    while (pattern.back() == u'.') pattern.pop_back();
    noDot_ = true;
  } else if (pattern.size() > 2 && pattern.ends_with(u".*")) {
    if (pattern[pattern.size() - 3] == u'*') {
      pattern.resize(pattern.size() - 2);
    } else {
      alsoBare_ = true;
    }
  }
  const std::size_t first = pattern.find_first_of(u"*?");
  if (alsoBare_) {
    kind_ = Kind::Wild;
  } else if (first == Text::npos) {
    kind_ = Kind::Exact;
  } else if (pattern.find_first_not_of(u'*') == Text::npos) {
    kind_ = Kind::Any;
    pattern.clear();
  } else if (first == 0 && pattern[0] == u'*' && !HasWild(TextView(pattern).substr(1))) {
    kind_ = Kind::Suffix;
    pattern.erase(0, 1);
  } else if (first + 1 == pattern.size() && pattern.back() == u'*') {
    kind_ = Kind::Prefix;
    pattern.pop_back();
  } else {
    kind_ = Kind::Wild;
  }
  text_ = std::move(pattern);
}

bool NamePattern::Matches(TextView name) const {
  if (noDot_ && name.find(u'.') != TextView::npos) return false;
  switch (kind_) {
    case Kind::Any: return true;
    case Kind::Exact: return name.size() == text_.size() && SameFolded(name, text_, upper_);
    case Kind::Suffix:
      return name.size() >= text_.size() &&
             SameFolded(name.substr(name.size() - text_.size()), text_, upper_);
    case Kind::Prefix: return name.size() >= text_.size() && SameFolded(name, text_, upper_);
    case Kind::Wild: break;
  }
  return MatchesFoldedWildcard(name, text_, upper_) ||
         (alsoBare_ && MatchesFoldedWildcard(name, TextView(text_).substr(0, text_.size() - 2),
                                              upper_));
}

bool FileMask::Rules::Matches(TextView folder, TextView name) const {
  for (const NamePattern& p : names)
    if (p.Matches(name)) return true;
  for (const auto& parts : paths) {
    // The folder's components, each matched by the part of its place, then the name by
    // the last part.
    std::size_t k = 0;
    bool fits = true;
    for (std::size_t i = 0; fits && i < folder.size();) {
      std::size_t j = i;
      while (j < folder.size() && !IsSeparator(folder[j])) ++j;
      if (j > i) fits = k + 1 < parts.size() && parts[k++].Matches(folder.substr(i, j - i));
      i = j + 1;
    }
    if (fits && k + 1 == parts.size() && parts[k].Matches(name)) return true;
  }
  return false;
}

FileMask FileMask::Parse(TextView text) {
  FileMask mask;
  const char16_t* upper = SystemUpperTable().upper;
  bool takes = false, takesAll = false;
  for (Text& entry : Entries(text)) {
    Rules* rules = &mask.take_;
    TextView pattern = entry;
    if (pattern[0] == u'!' || pattern[0] == u'#') {
      rules = pattern[0] == u'!' ? &mask.skipFiles_ : &mask.skipFolders_;
      pattern.remove_prefix(1);
    }
    // Its components, upper-cased; a separator anywhere but at the end anchors it.
    while (!pattern.empty() && IsSeparator(pattern.back())) pattern.remove_suffix(1);
    const bool anchored = std::any_of(pattern.begin(), pattern.end(), IsSeparator);
    std::vector<NamePattern> parts;
    for (std::size_t i = 0; i <= pattern.size();) {
      std::size_t j = i;
      while (j < pattern.size() && !IsSeparator(pattern[j])) ++j;
      TextView part = pattern.substr(i, j - i);
      if (!part.empty() && part != u".") {
        Text folded(part);
        for (char16_t& c : folded) c = upper[c];
        parts.emplace_back(std::move(folded), upper);
      }
      i = j + 1;
    }
    if (parts.empty()) continue;
    if (rules == &mask.take_) {
      takes = true;
      takesAll = takesAll || (!anchored && parts[0].Any());
    }
    if (anchored) {
      rules->paths.push_back(std::move(parts));
    } else {
      rules->names.push_back(std::move(parts[0]));
    }
  }
  // Only exclusions: every file they leave.
  mask.takeAll_ = !takes || takesAll;
  return mask;
}

}  // namespace pd::search::engine
