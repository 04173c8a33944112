// The PCRE2 build: Unicode patterns on UTF-16 and UTF-8 text, each matched by the JIT and
// by the interpreter alike, errors with their offsets, and one JIT-compiled pattern shared
// by threads (as the search's scanning threads would share it).
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Free16 {
  void operator()(pcre2_code_16* p) const { pcre2_code_free_16(p); }
  void operator()(pcre2_match_data_16* p) const { pcre2_match_data_free_16(p); }
};
struct Free8 {
  void operator()(pcre2_code_8* p) const { pcre2_code_free_8(p); }
  void operator()(pcre2_match_data_8* p) const { pcre2_match_data_free_8(p); }
};
using Code16 = std::unique_ptr<pcre2_code_16, Free16>;
using Data16 = std::unique_ptr<pcre2_match_data_16, Free16>;
using Code8 = std::unique_ptr<pcre2_code_8, Free8>;
using Data8 = std::unique_ptr<pcre2_match_data_8, Free8>;

// The JIT is built for x86-64 and ARM64; elsewhere the interpreter alone is checked.
constexpr bool kJit = PD_EXPECT_JIT;
constexpr int kJitResult = kJit ? 0 : PCRE2_ERROR_JIT_BADOPTION;
constexpr uint32_t kUnicode = PCRE2_UTF | PCRE2_UCP;
// A word that begins with either noun, up to the next white space: with PCRE2_UCP the
// ideographic space U+3000 is white space too.
constexpr std::u16string_view kPattern16 = u"(ファイル|スレッド)\\S*";
constexpr std::u8string_view kPattern8 = u8"(ファイル|スレッド)\\S*";

PCRE2_SPTR16 Units(std::u16string_view s) { return reinterpret_cast<PCRE2_SPTR16>(s.data()); }
PCRE2_SPTR8 Bytes(std::u8string_view s) { return reinterpret_cast<PCRE2_SPTR8>(s.data()); }

Code16 Compile16(std::u16string_view pattern, int* error = nullptr, size_t* offset = nullptr) {
  int e = 0;
  PCRE2_SIZE at = 0;
  Code16 code(pcre2_compile_16(Units(pattern), pattern.size(), kUnicode, &e, &at, nullptr));
  if (error) *error = e;
  if (offset) *offset = at;
  return code;
}

Code8 Compile8(std::u8string_view pattern) {
  int e = 0;
  PCRE2_SIZE at = 0;
  return Code8(pcre2_compile_8(Bytes(pattern), pattern.size(), kUnicode, &e, &at, nullptr));
}

Code16 CompileJit16(std::u16string_view pattern) {
  Code16 code = Compile16(pattern);
  EXPECT_TRUE(code);
  if (code) {
    EXPECT_EQ(pcre2_jit_compile_16(code.get(), PCRE2_JIT_COMPLETE), kJitResult);
  }
  return code;
}

// A match: its return code, the whole match and group 1, in code units.
struct Hit {
  int rc;
  size_t begin, end, groupBegin, groupEnd;
  bool operator==(const Hit&) const = default;
};
void PrintTo(const Hit& h, std::ostream* os) {
  *os << "{rc " << h.rc << ", " << h.begin << "-" << h.end << ", group " << h.groupBegin
      << "-" << h.groupEnd << "}";
}
constexpr size_t kNone = PCRE2_UNSET;
constexpr Hit NoMatch{PCRE2_ERROR_NOMATCH, kNone, kNone, kNone, kNone};

enum class Engine { Jit, Interpreter };
constexpr Engine kFastest = kJit ? Engine::Jit : Engine::Interpreter;

Hit Match16(const pcre2_code_16* code, std::u16string_view subject, Engine engine) {
  Data16 data(pcre2_match_data_create_from_pattern_16(code, nullptr));
  const int rc = engine == Engine::Jit
      ? pcre2_jit_match_16(code, Units(subject), subject.size(), 0, 0, data.get(), nullptr)
      : pcre2_match_16(code, Units(subject), subject.size(), 0, PCRE2_NO_JIT, data.get(),
                       nullptr);
  if (rc < 0) return {rc, kNone, kNone, kNone, kNone};
  const PCRE2_SIZE* v = pcre2_get_ovector_pointer_16(data.get());
  if (pcre2_get_ovector_count_16(data.get()) < 2) return {rc, v[0], v[1], kNone, kNone};
  return {rc, v[0], v[1], v[2], v[3]};
}

Hit Match8(const pcre2_code_8* code, std::u8string_view subject, Engine engine) {
  Data8 data(pcre2_match_data_create_from_pattern_8(code, nullptr));
  const int rc = engine == Engine::Jit
      ? pcre2_jit_match_8(code, Bytes(subject), subject.size(), 0, 0, data.get(), nullptr)
      : pcre2_match_8(code, Bytes(subject), subject.size(), 0, PCRE2_NO_JIT, data.get(),
                      nullptr);
  if (rc < 0) return {rc, kNone, kNone, kNone, kNone};
  const PCRE2_SIZE* v = pcre2_get_ovector_pointer_8(data.get());
  if (pcre2_get_ovector_count_8(data.get()) < 2) return {rc, v[0], v[1], kNone, kNone};
  return {rc, v[0], v[1], v[2], v[3]};
}

std::string Message16(int error) {
  PCRE2_UCHAR16 buffer[256];
  const int n = pcre2_get_error_message_16(error, buffer, 256);
  if (n < 0) return "(no message)";
  return std::string(buffer, buffer + n);  // PCRE2's messages are ASCII
}

TEST(Pcre2, JitIsBuiltIn) {
  uint32_t jit = 0;
  ASSERT_GE(pcre2_config_16(PCRE2_CONFIG_JIT, &jit), 0);
  EXPECT_EQ(jit, kJit ? 1u : 0u);
  uint32_t widths = 0;
  ASSERT_GE(pcre2_config_8(PCRE2_CONFIG_COMPILED_WIDTHS, &widths), 0);
  EXPECT_EQ(widths & 3u, 3u);
}

TEST(Pcre2, Utf16JapaneseLines) {
  const Code16 code = CompileJit16(kPattern16);
  ASSERT_TRUE(code);
  size_t jitSize = 0;
  ASSERT_EQ(pcre2_pattern_info_16(code.get(), PCRE2_INFO_JITSIZE, &jitSize), 0);
  EXPECT_EQ(jitSize > 0, kJit);

  struct Case {
    std::u16string_view subject;
    Hit hit;
  };
  const Case cases[] = {
      {u"このファイルを開く", {2, 2, 9, 2, 6}},
      // The ideographic space ends the word.
      {u"このファイルを開く　スレッド一覧", {2, 2, 9, 2, 6}},
      // A character outside the BMP is two units before the hit.
      {u"𠮷野家のスレッドです", {2, 5, 11, 5, 9}},
      {u"スレッドのファイル", {2, 0, 9, 0, 4}},
      {u"ファイル", {2, 0, 4, 0, 4}},
      // Hiragana is not katakana.
      {u"ふぁいるを開く", NoMatch},
      {u"", NoMatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "subject of " << c.subject.size() << " units");
    if (kJit) {
      EXPECT_EQ(Match16(code.get(), c.subject, Engine::Jit), c.hit);
    }
    EXPECT_EQ(Match16(code.get(), c.subject, Engine::Interpreter), c.hit);
  }
}

TEST(Pcre2, Utf8JapaneseBytes) {
  const Code8 code = Compile8(kPattern8);
  ASSERT_TRUE(code);
  ASSERT_EQ(pcre2_jit_compile_8(code.get(), PCRE2_JIT_COMPLETE), kJitResult);

  struct Case {
    std::u8string_view subject;
    Hit hit;
  };
  const Case cases[] = {
      // Offsets in bytes: three a character here.
      {u8"このファイルを開く　次へ", {2, 6, 27, 6, 18}},
      {u8"ab スレッド", {2, 3, 15, 3, 15}},
      {u8"ふぁいる", NoMatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "subject of " << c.subject.size() << " bytes");
    if (kJit) {
      EXPECT_EQ(Match8(code.get(), c.subject, Engine::Jit), c.hit);
    }
    EXPECT_EQ(Match8(code.get(), c.subject, Engine::Interpreter), c.hit);
  }
}

TEST(Pcre2, BadPatternGivesCodeMessageAndOffset) {
  struct Case {
    std::u16string_view pattern;
    int error;
    size_t offset;
    std::string_view message;
  };
  const Case cases[] = {
      {u"(ファイル|スレッド", PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, 10,
       "missing closing parenthesis"},
      {u"ファイル[あ-", PCRE2_ERROR_MISSING_SQUARE_BRACKET, 7,
       "missing terminating ] for character class"},
      // This one points at the range's last character.
      {u"[ン-ア]", PCRE2_ERROR_CLASS_RANGE_ORDER, 3, "range out of order in character class"},
      {u"ファ\xDC00イル", PCRE2_ERROR_UTF16_ERR3, 2, "UTF-16 error: isolated low surrogate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    int error = 0;
    size_t offset = 0;
    EXPECT_FALSE(Compile16(c.pattern, &error, &offset));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(Message16(error), c.message);
  }
}

TEST(Pcre2, BadSubjectIsRefusedWhereItBreaks) {
  const Code16 code16 = CompileJit16(kPattern16);
  ASSERT_TRUE(code16);
  Data16 data16(pcre2_match_data_create_from_pattern_16(code16.get(), nullptr));
  const std::u16string_view broken16 = u"ファイル\xDC00";  // a lone low surrogate
  EXPECT_EQ(pcre2_match_16(code16.get(), Units(broken16), broken16.size(), 0, 0, data16.get(),
                           nullptr),
            PCRE2_ERROR_UTF16_ERR3);
  EXPECT_EQ(pcre2_get_startchar_16(data16.get()), 4u);

  const Code8 code8 = Compile8(kPattern8);
  ASSERT_TRUE(code8);
  Data8 data8(pcre2_match_data_create_from_pattern_8(code8.get(), nullptr));
  const std::u8string_view broken8 = u8"ファ\xE3\x82";  // the last character cut short
  EXPECT_EQ(pcre2_match_8(code8.get(), Bytes(broken8), broken8.size(), 0, 0, data8.get(),
                          nullptr),
            PCRE2_ERROR_UTF8_ERR1);
  EXPECT_EQ(pcre2_get_startchar_8(data8.get()), 6u);
}

// One compiled pattern, a match data per thread; meanwhile each thread JIT-compiles
// patterns of its own, so the JIT's allocator is used from every thread at once.
TEST(Pcre2, ThreadsShareOneJitPattern) {
  const Code16 shared = CompileJit16(kPattern16);
  ASSERT_TRUE(shared);
  constexpr int kThreads = 4, kRounds = 50;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        if (Match16(shared.get(), u"このファイルを開く", kFastest) != Hit{2, 2, 9, 2, 6})
          ++wrong[t];
        // \d takes full-width digits too under PCRE2_UCP.
        const Code16 own = Compile16(u"スレッド\\d+");
        if (!own || pcre2_jit_compile_16(own.get(), PCRE2_JIT_COMPLETE) != kJitResult ||
            Match16(own.get(), u"第スレッド１２番", kFastest) != Hit{1, 1, 7, kNone, kNone})
          ++wrong[t];
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
