// Portable rules of the save command and the about box.
#include <gtest/gtest.h>

#include "common/codepage.h"
#include "textops/save_text.h"
#include "windows/about_texts.h"
#include "windows/sys_info.h"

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

TEST(AboutTexts, CaptionTitleAndVersion) {
  EXPECT_EQ(AboutCaption(u"P i n d r a k e"), u"P i n d r a k eのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(AboutTitleLabel(u"T"), u"T\r\nF o r  C l i p b o a r d ");
  struct Row {
    const char* label;
    ProgramVersion version;
    Text text;
  };
  const Row rows[] = {
      {"this program's version", ThisProgramVersion(), u"V e r s i o n 1.2.0"},
      {"no leading zeros, several digits", {10, 0, 205}, u"V e r s i o n 10.0.205"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(AboutVersionLabel(row.version), row.text);
  }
}

TEST(AboutTexts, DescriptionHasFourLinesAndNamesTheLauncher) {
  Text d = AboutDescription();
  std::size_t lines = 1;
  for (std::size_t at = d.find(u"\r\n"); at != Text::npos; at = d.find(u"\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 4u);
  EXPECT_NE(d.find(u"Webvisit.dll"), Text::npos);
}

TEST(ProgramCommandOf, NamesTheProgramByItsWholePath) {
  struct Row {
    const char* label;
    Text command;
    ProgramCommand program;
  };
  const Row rows[] = {
      {"a path with blanks is one program",
       u"C:\\Program Files\\Common Files\\MSINFO32.EXE",
       {u"C:\\Program Files\\Common Files\\MSINFO32.EXE",
        u"\"C:\\Program Files\\Common Files\\MSINFO32.EXE\""}},
      {"blanks around are not part of it", u"  C:\\x\\m.exe \t",
       {u"C:\\x\\m.exe", u"\"C:\\x\\m.exe\""}},
      {"a quoted path with arguments keeps them", u"\"C:\\a b\\m.exe\" /nfo x",
       {u"C:\\a b\\m.exe", u"\"C:\\a b\\m.exe\" /nfo x"}},
      {"an unclosed quote: the rest is the path", u"\"C:\\a b\\m.exe",
       {u"C:\\a b\\m.exe", u"\"C:\\a b\\m.exe\""}},
      {"empty", u"", {}},
      {"blank", u"   ", {}},
      {"empty quotes", u"\"\" x", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ProgramCommand got = ProgramCommandOf(row.command);
    EXPECT_EQ(got.path, row.program.path);
    EXPECT_EQ(got.commandLine, row.program.commandLine);
  }
  EXPECT_EQ(SysInfoInFolder(u"C:\\Tools"), u"C:\\Tools\\MSINFO32.EXE");
}

}  // namespace
}  // namespace pd
