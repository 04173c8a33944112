// The bytes the save command writes.
#include <gtest/gtest.h>

#include "common/codepage.h"
#include "textops/save_text.h"

namespace pd {
namespace {

using namespace std::literals;

TEST(SaveFileBytes, CodePageBytesWhenNothingIsLostElseUtf8WithMark) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Row {
    const char* label;
    Text text;
    std::string bytes;
  };
  const Row rows[] = {
      {"empty", u"", ""},
      {"ASCII with CR LF, no line end added", u"ab\r\ncd", "ab\r\ncd"},
      {"double-byte kanji", u"日本", "\x93\xFA\x96\x7B"},
      {"half-width katakana: one byte each", u"ｼｽﾃﾑ", "\xBC\xBD\xC3\xD1"},
      {"NUL kept", u"a\0b"s, "a\0b"s},
      {"accented letter has no code-page form", u"caf\u00e9", mark + "caf\xC3\xA9"},
      {"surrogate pair", u"x\U0001F600", mark + "x\xF0\x9F\x98\x80"},
      {"one foreign letter turns the whole text to UTF-8", u"日本\u0905",
       mark + "\xE6\x97\xA5\xE6\x9C\xAC\xE0\xA4\x85"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string bytes = SaveFileBytes(row.text);
    EXPECT_EQ(bytes, row.bytes);
    // Whichever form it took, the text comes back whole.
    bool utf8 = bytes.rfind(mark, 0) == 0;
    EXPECT_EQ(utf8 ? FromUtf8(std::string_view(bytes).substr(3)) : codepage::Decode(bytes), row.text);
    EXPECT_EQ(codepage::CanRepresent(row.text), !utf8);
  }
}

}  // namespace
}  // namespace pd
