// The about box's texts and how the system information tool is named.
#include <gtest/gtest.h>

#include "common/version.h"
#include "windows/about_texts.h"
#include "windows/sys_info.h"

namespace pd {
namespace {

// Checks the texts of the about box and the way a system information command is split into a
// program path and a complete command line. No window is created: each test passes in plain values
// and compares what comes back. Where several inputs share one check they sit in a table of rows,
// and the row's label is traced so that a failure names its input.
TEST(AboutTexts, CaptionTitleAndVersion) {
  EXPECT_EQ(AboutCaption(u"P i n d r a k e"), u"P i n d r a k eのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(AboutTitleLabel(u"T"), u"T\r\nF o r  C l i p b o a r d ");
  struct Row {
    const char* label;
    ProgramVersion version;
    Text text;
  };
  const Row rows[] = {
      {"this program's version", ThisProgramVersion(), u"V e r s i o n " PD_VERSION_STRING_U},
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
  // The count starts at 1 and each CR LF pair adds one, so four lines mean exactly three pairs; at
  // + 2 steps past the pair just found.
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
    // Path and command line are compared apart because quotes count differently: with /nfo x the
    // path loses its quotes, the command line keeps them and the argument.
    EXPECT_EQ(got.path, row.program.path);
    EXPECT_EQ(got.commandLine, row.program.commandLine);
  }
  EXPECT_EQ(SysInfoInFolder(u"C:\\Tools"), u"C:\\Tools\\MSINFO32.EXE");
}

}  // namespace
}  // namespace pd
