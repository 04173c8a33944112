#include "search/engine/regex_literals.h"

#include <algorithm>
#include <optional>
#include <set>

namespace pd::search::engine {

namespace {

constexpr std::size_t kMaxAlternatives = 16;
constexpr std::size_t kMaxLiteralUnits = 256;

// What a part of the pattern says of its matches: `exact`, the few texts it matches
// (when it matches no others); `required`, alternatives one of which lies in every match;
// `head` and `tail`, texts one of which begins (ends) every match, when it is not exact.
struct Facts {
  std::optional<std::set<Text>> exact;
  std::optional<std::set<Text>> required;
  std::optional<std::set<Text>> head, tail;
};

Facts Exactly(Text t) {
  Facts f;
  f.exact = std::set<Text>{std::move(t)};
  return f;
}
Facts Unknown() { return {}; }

// How good alternatives are for the byte search: their shortest, then fewer of them.
bool Better(const std::set<Text>& a, const std::set<Text>& b) {
  auto shortest = [](const std::set<Text>& s) {
    std::size_t m = ~std::size_t{0};
    for (const Text& t : s) m = std::min(m, t.size());
    return m;
  };
  const std::size_t sa = shortest(a), sb = shortest(b);
  if (sa != sb) return sa > sb;
  return a.size() < b.size();
}

void Offer(std::optional<std::set<Text>>& best, const std::set<Text>& candidate) {
  for (const Text& t : candidate)
    if (t.empty()) return;  // a match without a unit of it
  if (!best || Better(candidate, *best)) best = candidate;
}

std::optional<std::set<Text>> Product(const std::set<Text>& a, const std::set<Text>& b) {
  if (a.size() * b.size() > kMaxAlternatives) return std::nullopt;
  std::set<Text> out;
  for (const Text& x : a)
    for (const Text& y : b) {
      if (x.size() + y.size() > kMaxLiteralUnits) return std::nullopt;
      out.insert(x + y);
    }
  return out;
}

class Reader {
 public:
  explicit Reader(TextView p) : p_(p) {}

  // The whole pattern; nullopt when it uses what is not read here.
  std::optional<Facts> Pattern() {
    Facts f = Alternation();
    if (failed_ || i_ != p_.size()) return std::nullopt;
    return f;
  }

 private:
  bool At(char16_t c) const { return i_ < p_.size() && p_[i_] == c; }
  void Fail() { failed_ = true; }

  Facts Alternation() {
    std::vector<Facts> branches{Sequence()};
    while (!failed_ && At(u'|')) {
      ++i_;
      branches.push_back(Sequence());
    }
    if (branches.size() == 1) return branches.front();
    Facts f;
    std::set<Text> exact, required;
    bool allExact = true, allRequired = true;
    for (const Facts& b : branches) {
      if (b.exact) exact.insert(b.exact->begin(), b.exact->end());
      else allExact = false;
      const std::optional<std::set<Text>>& r = b.required ? b.required : b.exact;
      if (r && std::none_of(r->begin(), r->end(), [](const Text& t) { return t.empty(); }))
        required.insert(r->begin(), r->end());
      else allRequired = false;
    }
    if (allExact && exact.size() <= kMaxAlternatives) f.exact = exact;
    if (allRequired && required.size() <= kMaxAlternatives) f.required = required;
    return f;
  }

  // A run of items: exact runs multiply out; the best of the runs and the items' own
  // required literals is the sequence's.
  Facts Sequence() {
    Facts f;
    std::optional<std::set<Text>> run = std::set<Text>{Text()};  // the exact run so far
    bool allExact = true;
    std::optional<std::set<Text>> best;
    auto endRun = [&] {
      if (run) Offer(best, *run);
      run = std::set<Text>{Text()};
    };
    while (!failed_ && i_ < p_.size() && !At(u'|') && !At(u')')) {
      Facts item = Quantified();
      if (failed_) break;
      if (item.exact && run) {
        run = Product(*run, *item.exact);
        if (!run) {
          allExact = false;
          run = std::set<Text>{Text()};
        }
      } else {
        if (!item.exact) allExact = false;
        if (item.head && run)
          if (auto joined = Product(*run, *item.head)) Offer(best, *joined);
        endRun();
        if (item.exact) run = item.exact;
        else if (item.tail) run = item.tail;  // the next run begins with it
      }
      if (item.required) Offer(best, *item.required);
    }
    if (allExact && run) f.exact = run;
    endRun();
    f.required = best;
    return f;
  }

  Facts Quantified() {
    Facts atom = Atom();
    if (failed_) return atom;
    for (;;) {
      std::size_t min = 1, max = 1;
      if (At(u'*')) {
        min = 0, max = 2;
        ++i_;
      } else if (At(u'+')) {
        max = 2;
        ++i_;
      } else if (At(u'?')) {
        min = 0;
        ++i_;
      } else if (At(u'{') && Bounds(min, max)) {
      } else {
        return atom;
      }
      if (At(u'?') || At(u'+')) ++i_;  // lazy or possessive: the same texts
      if (min == 0) {
        atom = Unknown();
        continue;
      }
      // Once at least: its required literal stands; its exact texts, repeated, begin and
      // end it, and are all of it when it is repeated a fixed number of times.
      Facts f;
      f.required = atom.required ? atom.required : atom.exact;
      if (atom.exact) {
        std::optional<std::set<Text>> repeated = atom.exact;
        for (std::size_t k = 1; k < min && repeated; ++k) repeated = Product(*repeated, *atom.exact);
        if (min == max) f.exact = repeated;
        else f.head = f.tail = repeated;
      }
      atom = f;
    }
  }

  // {n}, {n,} or {n,m}; anything else is a literal brace, as PCRE2 reads it.
  bool Bounds(std::size_t& min, std::size_t& max) {
    std::size_t k = i_ + 1;
    auto number = [&](std::size_t& v) {
      const std::size_t from = k;
      v = 0;
      while (k < p_.size() && p_[k] >= u'0' && p_[k] <= u'9' && v < 100000) v = v * 10 + (p_[k++] - u'0');
      return k > from;
    };
    if (!number(min)) return false;
    max = min;
    if (k < p_.size() && p_[k] == u',') {
      ++k;
      if (!number(max)) max = min + 2;
    }
    if (k >= p_.size() || p_[k] != u'}') return false;
    i_ = k + 1;
    return true;
  }

  Facts Atom() {
    const char16_t c = p_[i_];
    switch (c) {
      case u'(':
        return Group();
      case u'[':
        SkipClass();
        return Unknown();
      case u'.':
        ++i_;
        return Unknown();
      case u'^':
      case u'$':
        ++i_;
        return Exactly(Text());  // takes no unit
      case u'\\':
        return Escape();
      case u'*':
      case u'+':
      case u'?':
        Fail();  // nothing to repeat: the pattern does not compile
        return Unknown();
      default:
        ++i_;
        return Exactly(Text(1, c));
    }
  }

  Facts Group() {
    ++i_;  // (
    bool zeroWidth = false;
    if (At(u'?')) {
      ++i_;
      if (At(u':') || At(u'>') || At(u'|')) {
        if (At(u'|')) return Fail(), Unknown();  // branch reset: numbering only, but rare
        ++i_;
      } else if (At(u'=') || At(u'!')) {
        ++i_;
        zeroWidth = true;
      } else if (At(u'<') && i_ + 1 < p_.size() && (p_[i_ + 1] == u'=' || p_[i_ + 1] == u'!')) {
        i_ += 2;
        zeroWidth = true;
      } else if (At(u'<') || At(u'P') || At(u'\'')) {
        // A named group: (?<name>…), (?'name'…), (?P<name>…); (?P=name) and (?P>name)
        // refer to others.
        if (At(u'P')) ++i_;
        if (!At(u'<') && !At(u'\'')) return Fail(), Unknown();
        const char16_t close = At(u'<') ? u'>' : u'\'';
        while (i_ < p_.size() && p_[i_] != close) ++i_;
        if (i_ >= p_.size()) return Fail(), Unknown();
        ++i_;
      } else {
        return Fail(), Unknown();  // options, conditionals, recursion, callouts
      }
    } else if (At(u'*')) {
      return Fail(), Unknown();  // a verb
    }
    Facts inner = Alternation();
    if (failed_ || !At(u')')) return Fail(), Unknown();
    ++i_;
    if (zeroWidth) return Exactly(Text());
    return inner;
  }

  void SkipClass() {
    ++i_;  // [
    if (At(u'^')) ++i_;
    if (At(u']')) ++i_;  // a first ] is a member
    while (i_ < p_.size() && p_[i_] != u']') {
      if (p_[i_] == u'\\') ++i_;
      else if (p_[i_] == u'[' && i_ + 1 < p_.size() && p_[i_ + 1] == u':') {
        const std::size_t end = p_.find(u":]", i_ + 2);
        if (end == TextView::npos) return Fail();
        i_ = end + 1;
      }
      ++i_;
    }
    if (i_ >= p_.size()) return Fail();
    ++i_;
  }

  Facts Escape() {
    ++i_;  // backslash
    if (i_ >= p_.size()) return Fail(), Unknown();
    const char16_t c = p_[i_++];
    switch (c) {
      case u'b': case u'B': case u'A': case u'z': case u'Z': case u'G': case u'K':
        return Exactly(Text());
      case u'd': case u'D': case u'w': case u'W': case u's': case u'S': case u'h': case u'H':
      case u'v': case u'V': case u'R': case u'N': case u'X': case u'C':
        return Unknown();
      case u'p': case u'P':
        if (At(u'{')) {
          const std::size_t end = p_.find(u'}', i_);
          if (end == TextView::npos) return Fail(), Unknown();
          i_ = end + 1;
        } else if (i_ < p_.size()) {
          ++i_;
        }
        return Unknown();
      case u't': return Exactly(u"\t");
      case u'n': return Exactly(u"\n");
      case u'r': return Exactly(u"\r");
      case u'f': return Exactly(u"\f");
      case u'e': return Exactly(u"\x1B");
      case u'a': return Exactly(u"\a");
      case u'x': {
        unsigned v = 0;
        auto hex = [](char16_t h) -> int {
          if (h >= u'0' && h <= u'9') return h - u'0';
          if (h >= u'a' && h <= u'f') return h - u'a' + 10;
          if (h >= u'A' && h <= u'F') return h - u'A' + 10;
          return -1;
        };
        if (At(u'{')) {
          ++i_;
          int digits = 0;
          while (i_ < p_.size() && hex(p_[i_]) >= 0 && digits < 6) v = v * 16 + hex(p_[i_++]), ++digits;
          if (!At(u'}') || !digits) return Fail(), Unknown();
          ++i_;
        } else {
          for (int k = 0; k < 2 && i_ < p_.size() && hex(p_[i_]) >= 0; ++k) v = v * 16 + hex(p_[i_++]);
        }
        if (v == 0 || v > 0xFFFF || (v >= 0xD800 && v <= 0xDFFF)) return Fail(), Unknown();
        return Exactly(Text(1, static_cast<char16_t>(v)));
      }
      default:
        // An escaped sign stands for itself; letters and digits not read above are back
        // references, octal codes and the rest.
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
          return Fail(), Unknown();
        return Exactly(Text(1, c));
    }
  }

  TextView p_;
  std::size_t i_ = 0;
  bool failed_ = false;
};

}  // namespace

std::vector<Text> RegexFilterLiterals(TextView pattern, const MatchOptions& options) {
  std::vector<Text> literals = RequiredLiterals(pattern);
  if (!options.IgnoresCase()) return literals;
  for (const Text& l : literals)
    if (l.find_first_of(u"kK\u00E5\u00C5") != Text::npos) return {};
  return literals;
}

std::vector<Text> RequiredLiterals(TextView pattern) {
  std::optional<Facts> f = Reader(pattern).Pattern();
  if (!f) return {};
  std::optional<std::set<Text>> best;
  if (f->exact) Offer(best, *f->exact);
  if (f->required) Offer(best, *f->required);
  if (!best) return {};
  return {best->begin(), best->end()};
}

}  // namespace pd::search::engine
