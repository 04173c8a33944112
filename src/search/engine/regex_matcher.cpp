#include "search/engine/regex_matcher.h"

// Both widths by their full names: UTF-16 lines, and ASCII lines in their bytes.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <algorithm>
#include <string>

#include "search/engine/raw_scan.h"
#include "search/engine/width_kana_fold.h"

namespace pd::search::engine {

namespace {

// Bounds of one line's search: backtracking steps, nesting depth (the interpreter) and the
// heap the interpreter may take for it, in KiB; the JIT's stack grows to 1 MB.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::uint32_t kDepthLimit = 10'000;
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 1024 * 1024;

std::uint32_t CompileOptions(const MatchOptions& options) {
  // Lines are matched one at a time, so ^ and $ are a line's ends; a unit that is no valid
  // UTF-16 (a lone surrogate of a damaged file) matches nothing, and is no error.
  std::uint32_t o = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (options.IgnoresCase()) o |= PCRE2_CASELESS;
  return o;
}

bool IsAsciiSign(char16_t c) {
  return c < 0x80 && !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
}

// The pattern with its literal characters folded for width and kana as the lines are:
// characters outside classes, escapes and the syntax of groups and counts. A character
// that folds to an ASCII sign (（ to "(") is escaped, so that it stays a character.
Text FoldPatternLiterals(TextView p) {
  Text out;
  auto put = [&](char16_t c) {
    if (IsAsciiSign(c) && c != u' ') out.push_back(u'\\');
    out.push_back(c);
  };
  for (std::size_t i = 0; i < p.size();) {
    const char16_t c = p[i];
    if (c == u'\\') {
      out.push_back(c);
      if (i + 1 < p.size()) out.push_back(p[i + 1]);
      i += 2;
    } else if (c == u'[') {
      // A class as it stands, a first ] inside it included.
      std::size_t k = i + 1;
      if (k < p.size() && p[k] == u'^') ++k;
      if (k < p.size() && p[k] == u']') ++k;
      while (k < p.size() && p[k] != u']') k += p[k] == u'\\' ? 2 : 1;
      k = std::min(k + 1, p.size());
      out.append(p.substr(i, k - i));
      i = k;
    } else if (c == u'(' && i + 1 < p.size() && p[i + 1] == u'?') {
      // The group's syntax up to its first character: (?: (?= (?<name> and the like.
      std::size_t k = i + 2;
      while (k < p.size() && p[k] != u':' && p[k] != u'>' && p[k] != u')' && p[k] != u'=' &&
             p[k] != u'!' && p[k] != u'\'')
        ++k;
      k = std::min(k + 1, p.size());
      out.append(p.substr(i, k - i));
      i = k;
    } else if (c == u'{') {
      const std::size_t k = p.find(u'}', i);
      const std::size_t end = k == TextView::npos ? p.size() : k + 1;
      out.append(p.substr(i, end - i));
      i = end;
    } else if (c < 0x80) {
      out.push_back(c);
      ++i;
    } else {
      const char16_t joined = i + 1 < p.size() ? JoinHalfWidthVoiced(c, p[i + 1]) : 0;
      put(joined ? joined : FoldWidthKanaUnit(c));
      i += joined ? 2 : 1;
    }
  }
  return out;
}

}  // namespace

struct RegexMatcher::Code {
  pcre2_code_16* code = nullptr;
  pcre2_code_8* bytes = nullptr;  // the same pattern for ASCII lines; null when lines are folded
  const FoldTable* fold = nullptr;  // width and kana, when the lines are folded first
  ~Code() {
    pcre2_code_free_16(code);
    pcre2_code_free_8(bytes);
  }
};

class RegexMatcher::Scratch {
 public:
  explicit Scratch(const pcre2_code_16* code, const pcre2_code_8* bytes) {
    if (bytes) {
      bytesData_ = pcre2_match_data_create_from_pattern_8(bytes, nullptr);
      bytesContext_ = pcre2_match_context_create_8(nullptr);
      if (bytesContext_) {
        pcre2_set_match_limit_8(bytesContext_, kMatchLimit);
        pcre2_set_depth_limit_8(bytesContext_, kDepthLimit);
        pcre2_set_heap_limit_8(bytesContext_, kHeapLimitKiB);
        bytesStack_ = pcre2_jit_stack_create_8(kJitStackStart, kJitStackMax, nullptr);
        if (bytesStack_) pcre2_jit_stack_assign_8(bytesContext_, nullptr, bytesStack_);
      }
    }
    data_ = pcre2_match_data_create_from_pattern_16(code, nullptr);
    context_ = pcre2_match_context_create_16(nullptr);
    if (context_) {
      pcre2_set_match_limit_16(context_, kMatchLimit);
      pcre2_set_depth_limit_16(context_, kDepthLimit);
      pcre2_set_heap_limit_16(context_, kHeapLimitKiB);
      stack_ = pcre2_jit_stack_create_16(kJitStackStart, kJitStackMax, nullptr);
      if (stack_) pcre2_jit_stack_assign_16(context_, nullptr, stack_);
    }
  }
  ~Scratch() {
    pcre2_jit_stack_free_8(bytesStack_);
    pcre2_match_context_free_8(bytesContext_);
    pcre2_match_data_free_8(bytesData_);
    pcre2_jit_stack_free_16(stack_);
    pcre2_match_context_free_16(context_);
    pcre2_match_data_free_16(data_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  pcre2_match_data_16* data_ = nullptr;
  pcre2_match_context_16* context_ = nullptr;
  pcre2_jit_stack_16* stack_ = nullptr;
  pcre2_match_data_8* bytesData_ = nullptr;
  pcre2_match_context_8* bytesContext_ = nullptr;
  pcre2_jit_stack_8* bytesStack_ = nullptr;
  std::vector<char16_t> folded;
  std::vector<std::size_t> joins;
};

namespace {

Text PatternFor(TextView pattern, const MatchOptions& options) {
  return options.foldWidthKana ? FoldPatternLiterals(pattern) : Text(pattern);
}

pcre2_code_16* CompileCode(TextView pattern, const MatchOptions& options, int& error,
                        PCRE2_SIZE& offset) {
  const Text p = PatternFor(pattern, options);
  return pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(p.data()), p.size(), CompileOptions(options),
                       &error, &offset, nullptr);
}

}  // namespace

std::optional<PatternError> CheckPattern(TextView pattern, const MatchOptions& options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code_16* code = CompileCode(pattern, options, error, offset);
  if (code) {
    pcre2_code_free_16(code);
    return std::nullopt;
  }
  PCRE2_UCHAR16 buffer[256];
  const int n = pcre2_get_error_message_16(error, buffer, sizeof buffer / sizeof buffer[0]);
  PatternError e;
  e.message = n > 0 ? Text(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(n))
                    : Text(u"?");
  // The place in the folded pattern is the place in the pattern but where a pair joined.
  e.offset = std::min<std::size_t>(offset, pattern.size());
  return e;
}

std::shared_ptr<const RegexMatcher> RegexMatcher::Compile(TextView pattern,
                                                          const MatchOptions& options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  auto code = std::make_unique<Code>();
  code->code = CompileCode(pattern, options, error, offset);
  if (!code->code) return nullptr;
  // Without a JIT for the processor the pattern is interpreted: the same matches.
  pcre2_jit_compile_16(code->code, PCRE2_JIT_COMPLETE);
  if (options.foldWidthKana) {
    code->fold = FoldTable::For(false, true);
  } else {
    const std::string utf8 = ToUtf8(pattern);
    code->bytes = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(utf8.data()), utf8.size(),
                                  CompileOptions(options), &error, &offset, nullptr);
    if (code->bytes) pcre2_jit_compile_8(code->bytes, PCRE2_JIT_COMPLETE);
  }
  std::shared_ptr<RegexMatcher> m(new RegexMatcher);
  m->code_ = std::move(code);
  return m;
}

RegexMatcher::~RegexMatcher() = default;

RegexMatcher::ScratchPtr RegexMatcher::NewScratch() const {
  return ScratchPtr(new Scratch(code_->code, code_->bytes));
}

bool RegexMatcher::MayMatchBytes(const unsigned char* line, std::size_t n, Scratch& s) const {
  if (!code_->bytes || !s.bytesData_ || !s.bytesContext_) return true;
  if (FindNonAscii(line, line + n) != line + n) return true;
  const int rc = pcre2_match_8(code_->bytes, line, n, 0, PCRE2_NOTEMPTY, s.bytesData_, s.bytesContext_);
  return rc != PCRE2_ERROR_NOMATCH;  // a limit decides nothing here
}

void RegexMatcher::ScratchDeleter::operator()(Scratch* s) const { delete s; }

bool RegexMatcher::Matches(const char16_t* line, std::size_t n, Scratch& s,
                           std::vector<Match>& out) const {
  out.clear();
  if (!s.data_ || !s.context_) return false;
  const char16_t* subject = line;
  std::size_t length = n;
  if (code_->fold) {
    s.folded.resize(n);
    length = FoldUnits(*code_->fold, line, n, s.folded.data(), &s.joins);
    subject = s.folded.data();
  }
  FoldedPlaces places(s.joins);
  // Matches that take no unit are no hits: every place would hold one.
  for (std::size_t at = 0; at < length;) {
    const int rc = pcre2_match_16(code_->code, reinterpret_cast<PCRE2_SPTR16>(subject), length, at,
                               PCRE2_NOTEMPTY, s.data_, s.context_);
    if (rc == PCRE2_ERROR_NOMATCH) return true;
    if (rc < 0) return false;  // a limit, or no memory: the line is not searched further
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer_16(s.data_);
    const std::size_t from = v[0], to = v[1];
    if (code_->fold) {
      const std::size_t f = places.Source(from);
      out.push_back({f, places.Source(to) - f});
    } else {
      out.push_back({from, to - from});
    }
    at = to > from ? to : from + 1;
  }
  return true;
}

}  // namespace pd::search::engine
