/*
 * Pins down, in tables of inputs and results, how text is cut at a NUL and how paths are split,
 * ended, joined and rooted. Functions that take a separator set accept any character of it as the
 * end of a folder, but add its first one. The tables depend on one another through the root: what
 * PathRoot gives for a drive or share is also what WithoutFinalSeparator must leave whole.
 */
#include <gtest/gtest.h>

#include "common/paths.h"
#include "common/strings.h"

namespace pd {
namespace {

TEST(CutAtNul, Table) {
  struct Case {
    const char* name;
    Text input;
    Text expected;
  };
  // The lengths are given because a literal alone would stop at its first NUL. A NUL at index 0
  // cuts nothing, so all four units stay, while one at index 1 leaves "a".
  const Case cases[] = {
      {"NUL inside", Text(u"abc\0def", 7), u"abc"},
      {"NUL first stays", Text(u"\0abc", 4), Text(u"\0abc", 4)},
      {"NUL second", Text(u"a\0", 2), u"a"},
      {"no NUL", u"abc", u"abc"},
      {"empty", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // CutAtNul changes its argument in place, so it works on a copy of the const row.
    Text t = c.input;
    CutAtNul(t);
    EXPECT_EQ(t, c.expected);
  }
}

TEST(FolderOfPath, Table) {
  struct Case {
    const char* name;
    Text input;
    Text expected;
  };
  const Case cases[] = {
      {"file in a folder", u"C:\\dir\\file.txt", u"C:\\dir\\"},
      {"file at the root", u"C:\\file.txt", u"C:\\"},
      {"three characters ending in \\", u"C:\\", u"C:\\"},
      {"no backslash", u"file.txt", u""},
      {"lone backslash", u"\\", u""},
      {"empty", u"", u""},
      {"Japanese names", u"C:\\日本\\語.txt", u"C:\\日本\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FolderOfPath(c.input), c.expected);
  }
}

TEST(FinalSeparator, Table) {
  struct Row {
    const char* label;
    Text in;
    TextView separators;
    // The expected results of WithFinalSeparator and WithoutFinalSeparator for the same input.
    Text with, without;
  };
  const TextView walk = u"\\/";  // the walk's separators on Windows
  const Row rows[] = {
      {"plain folder", u"C:\\data", kBackslash, u"C:\\data\\", u"C:\\data"},
      {"folder with separator", u"C:\\data\\", kBackslash, u"C:\\data\\", u"C:\\data"},
      {"doubled separator", u"C:\\data\\\\", kBackslash, u"C:\\data\\\\", u"C:\\data"},
      {"drive root keeps it", u"C:\\", kBackslash, u"C:\\", u"C:\\"},
      {"drive root with a second one", u"C:\\\\", kBackslash, u"C:\\\\", u"C:\\"},
      {"drive alone", u"C:", kBackslash, u"C:\\", u"C:"},
      {"share root keeps it", u"\\\\srv\\share\\", kBackslash, u"\\\\srv\\share\\",
       u"\\\\srv\\share\\"},
      {"share root gets it", u"\\\\srv\\share", kBackslash, u"\\\\srv\\share\\",
       u"\\\\srv\\share\\"},
      {"share folder", u"\\\\srv\\share\\x\\", kBackslash, u"\\\\srv\\share\\x\\",
       u"\\\\srv\\share\\x"},
      {"server alone is no root", u"\\\\srv\\", kBackslash, u"\\\\srv\\", u"\\\\srv"},
      {"separators alone keep one", u"\\\\\\", kBackslash, u"\\\\\\", u"\\"},
      {"relative folder", u"data\\", kBackslash, u"data\\", u"data"},
      {"empty text", u"", kBackslash, u"\\", u""},
      {"double-byte name", u"C:\\データ\\", kBackslash, u"C:\\データ\\", u"C:\\データ"},
      {"slash is no backslash", u"C:/data/", kBackslash, u"C:/data/\\", u"C:/data/"},
      {"walk: slash ends a folder", u"C:/data/", walk, u"C:/data/", u"C:/data"},
      {"walk: drive root with slash", u"C:/", walk, u"C:/", u"C:/"},
      {"walk: mixed separators", u"C:\\data/\\", walk, u"C:\\data/\\", u"C:\\data"},
      {"walk: empty text gets the first", u"", walk, u"\\", u""},
      {"posix: root", u"/", u"/", u"/", u"/"},
      {"posix: doubled root", u"//", u"/", u"//", u"/"},
      {"posix: folder", u"/home/a/", u"/", u"/home/a/", u"/home/a"},
      {"posix: empty text", u"", u"/", u"/", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(WithFinalSeparator(row.in, row.separators), row.with);
    EXPECT_EQ(WithoutFinalSeparator(row.in, row.separators), row.without);
    EXPECT_EQ(EndsInSeparator(row.in, row.separators), !row.in.empty() && row.with == row.in);
  }
}

TEST(JoinPath, Table) {
  struct Row {
    const char* label;
    Text folder, name;
    TextView separators;
    Text joined;
  };
  // One separator goes between the parts unless the folder already ends in one of the set. C:/a/
  // therefore gains a backslash when only the backslash counts, but not when the slash does too.
  // An empty folder gets the separator as well, so the result is \b and not the relative b.
  const Row rows[] = {
      {"drive root", u"C:\\", u"a", kBackslash, u"C:\\a"},
      {"folder", u"C:\\a", u"b", kBackslash, u"C:\\a\\b"},
      {"folder with separator", u"C:\\a\\", u"b", kBackslash, u"C:\\a\\b"},
      {"share root", u"\\\\srv\\share\\", u"b", kBackslash, u"\\\\srv\\share\\b"},
      {"empty folder gives the separator", u"", u"b", kBackslash, u"\\b"},
      {"slash is no backslash", u"C:/a/", u"b", kBackslash, u"C:/a/\\b"},
      {"walk: slash ends a folder", u"C:/a/", u"b", u"\\/", u"C:/a/b"},
      {"walk: backslash added", u"C:/a", u"*", u"\\/", u"C:/a\\*"},
      {"posix", u"/home", u"b", u"/", u"/home/b"},
      {"posix root", u"/", u"b", u"/", u"/b"},
      {"double-byte names", u"C:\\日本", u"語.txt", kBackslash, u"C:\\日本\\語.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(JoinPath(row.folder, row.name, row.separators), row.joined);
  }
}

TEST(PathRoot, Table) {
  struct Row {
    const char* label;
    Text in;
    Text root;
  };
  // A root ends in a backslash even where the input has none, as for \\srv\share. A drive needs
  // the backslash after its colon, since C:a is relative to the drive's current folder, and a
  // share needs both a server and a share name.
  const Row rows[] = {
      {"drive path", u"C:\\a\\b", u"C:\\"},
      {"drive root", u"C:\\", u"C:\\"},
      {"drive-relative", u"C:a", u""},
      {"not a letter", u"1:\\a", u""},
      {"share path", u"\\\\srv\\share\\x", u"\\\\srv\\share\\"},
      {"share alone", u"\\\\srv\\share", u"\\\\srv\\share\\"},
      {"server alone", u"\\\\srv", u""},
      {"empty server", u"\\\\\\share", u""},
      {"relative", u"a\\b", u""},
      {"empty", u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(PathRoot(row.in), row.root);
  }
}

TEST(HasDriveLetter, Table) {
  struct Row {
    const char* label;
    Text in;
    bool drive;
  };
  // A letter and a colon are enough here; no backslash has to follow, unlike for PathRoot.
  const Row rows[] = {
      {"upper", u"C:", true},   {"lower with path", u"d:\\x", true}, {"digit", u"1:", false},
      {"no colon", u"C\\", false}, {"one letter", u"C", false},      {"empty", u"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(HasDriveLetter(row.in), row.drive);
  }
}

}  // namespace
}  // namespace pd
