#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/wildcard.h"
#include "search/engine/file_mask.h"

namespace pd::search::engine::test {
namespace {

// An entry of a tree, as the walk asks the mask about it.
struct Entry {
  bool folder;
  Text below;  // the folder it lies in, below the searched one
  Text name;
  bool taken;
};
Entry File(Text below, Text name, bool taken) { return {false, below, name, taken}; }
Entry Folder(Text below, Text name, bool taken) { return {true, below, name, taken}; }

void Check(const FileMask& mask, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    SCOPED_TRACE((e.folder ? "folder " : "file ") + ToUtf8(e.below) + " | " + ToUtf8(e.name));
    EXPECT_EQ(e.folder ? mask.TakesFolder(e.below, e.name) : mask.TakesFile(e.below, e.name),
              e.taken);
  }
}

TEST(FileMask, TheTextParsed) {
  struct Case {
    const char* label;
    Text text;
    std::vector<Entry> entries;
  };
  const Case cases[] = {
      {"plain entries take files", u"*.c;*.h",
       {File(u"", u"a.c", true), File(u"x\\y", u"a.h", true), File(u"", u"a.cpp", false),
        File(u"", u"a.c.bak", false), Folder(u"", u"src", true)}},
      {"every separator", u"*.c,*.h *.txt\t*.md",
       {File(u"", u"a.h", true), File(u"", u"a.txt", true), File(u"", u"a.md", true),
        File(u"", u"a.js", false)}},
      {"empty entries are passed over", u";;, *.c ;",
       {File(u"", u"a.c", true), File(u"", u"a.h", false)}},
      {"quotes hold blanks", u"\"my file*.txt\";*.c",
       {File(u"", u"my file 1.txt", true), File(u"", u"file1.txt", false),
        File(u"", u"my", false)}},
      {"quotes in the middle of an entry", u"my\" \"file.txt",
       {File(u"", u"my file.txt", true), File(u"", u"my", false)}},
      {"quotes hold separators", u"\"a;b.txt\"",
       {File(u"", u"a;b.txt", true), File(u"", u"a", false), File(u"", u"b.txt", false)}},
      {"an unclosed quote runs to the end", u"\"unclosed *.c",
       {File(u"", u"unclosed x.c", true), File(u"", u"a.c", false)}},
      {"a sign before quotes", u"!\"old copy*\"",
       {File(u"", u"old copy 2.c", false), File(u"", u"new.c", true)}},
      {"a sign inside quotes", u"\"!old copy*\"",
       {File(u"", u"old copy 2.c", false), File(u"", u"new.c", true)}},
      {"! leaves files out, any depth, any case", u"!*.min.js",
       {File(u"", u"app.min.js", false), File(u"a\\b", u"APP.MIN.JS", false),
        File(u"", u"app.js", true), Folder(u"", u"x.min.js", true)}},
      {"# leaves folders out, at any depth, not files", u"#node_modules",
       {Folder(u"", u"node_modules", false), Folder(u"a\\b", u"Node_Modules", false),
        Folder(u"", u"node_modules2", true), File(u"", u"node_modules", true)}},
      {"! leaves no folder out", u"!node_modules",
       {File(u"", u"node_modules", false), Folder(u"", u"node_modules", true)}},
      {"takes with leaves", u"*.c;!test_*;#gen",
       {File(u"", u"a.c", true), File(u"", u"test_a.c", false), File(u"", u"a.h", false),
        Folder(u"src", u"gen", false)}},
      {"an anchored folder", u"#src\\gen",
       {Folder(u"src", u"gen", false), Folder(u"SRC", u"Gen", false), Folder(u"", u"gen", true),
        Folder(u"a\\src", u"gen", true), Folder(u"src\\gen", u"gen", true)}},
      {"\"/\" anchors too, and matches either separator", u"#src/gen",
       {Folder(u"src", u"gen", false), Folder(u"", u"gen", true)}},
      {"wildcards in an anchored path", u"#*\\gen",
       {Folder(u"a", u"gen", false), Folder(u"", u"gen", true), Folder(u"a\\b", u"gen", true)}},
      {"an anchored path of wildcards is as deep as it is long", u"#*\\*",
       {Folder(u"a", u"b", false), Folder(u"a\\b", u"c", true), Folder(u"a\\b\\c", u"d", true),
        Folder(u"", u"a", true)}},
      {"a leading separator anchors a name", u"#\\build",
       {Folder(u"", u"build", false), Folder(u"x", u"build", true)}},
      {"a final separator does not anchor", u"#obj\\",
       {Folder(u"x\\y", u"obj", false), Folder(u"", u"obj", false)}},
      {"\".\" components are dropped", u".\\*.txt",
       {File(u"", u"a.txt", true), File(u"x", u"a.txt", false)}},
      {"an anchored exclusion of files", u"!docs\\*.md",
       {File(u"docs", u"a.md", false), File(u"Docs", u"B.MD", false),
        File(u"docs\\sub", u"a.md", true), File(u"", u"a.md", true)}},
      {"an anchored take", u"docs\\*.md;*.h",
       {File(u"docs", u"a.md", true), File(u"", u"a.md", false), File(u"x\\docs", u"a.md", false),
        File(u"x", u"a.h", true)}},
      {"dot folders", u"#.*",
       {Folder(u"", u".git", false), Folder(u"a", u".svn", false), Folder(u"", u"git", true)}},
      {"a take of every name among others takes all", u"*.c;*.*",
       {File(u"", u"x.y", true), File(u"", u"Makefile", true)}},
      {"signs alone are passed over", u"! # \"\" \\ #\\",
       {File(u"", u"a", true), Folder(u"", u"x", true)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + ": " + ToUtf8(c.text));
    Check(FileMask::Parse(c.text), c.entries);
  }
}

// Whether the walk has anything to ask the mask.
TEST(FileMask, WhatTheWalkNeedNotAsk) {
  struct Case {
    Text text;
    bool everyFile;
    bool leavesOutFolders;
  };
  const Case cases[] = {
      {u"", true, false},        {u"*.*", true, false},      {u"*", true, false},
      {u" ; ", true, false},     {u"*.c", false, false},     {u"!*.o", false, false},
      {u"#obj", true, true},     {u"*.*;#obj", true, true},  {u"\\*", false, false},
      {u"*.", false, false},     {u"*;!x", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    FileMask mask = FileMask::Parse(c.text);
    EXPECT_EQ(mask.TakesEveryFile(), c.everyFile);
    EXPECT_EQ(mask.LeavesOutFolders(), c.leavesOutFolders);
  }
  EXPECT_TRUE(FileMask().TakesEveryFile());
  EXPECT_FALSE(FileMask().LeavesOutFolders());
}

TEST(FileMask, NamesMatched) {
  struct Case {
    Text pattern;
    Text name;
    bool matches;
  };
  const Case cases[] = {
      // An end of the name.
      {u"*.txt", u"a.txt", true},       {u"*.txt", u"A.TXT", true},
      {u"*.TXT", u"a.txt", true},       {u"*.txt", u"a.txt.bak", false},
      {u"*.txt", u".txt", true},        {u"*.txt", u"txt", false},
      {u"*.tar.gz", u"x.tar.gz", true}, {u"*.tar.gz", u"x.gz", false},
      // Windows endings: ".*" may be nothing, "." is no dot at all.
      {u"*.*", u"Makefile", true},      {u"*.*", u"a.b.c", true},
      {u"readme.*", u"README", true},   {u"readme.*", u"readme.md", true},
      {u"readme.*", u"readme2", false}, {u"a*.*", u"abc", true},
      {u"*.", u"Makefile", true},       {u"*.", u"a.c", false},
      {u"make*.", u"makefile", true},   {u"make*.", u"make.am", false},
      // Whole names, starts, and the rest.
      {u"Makefile", u"makefile", true}, {u"Makefile", u"Makefile.am", false},
      {u"data*", u"DATA1", true},       {u"data*", u"mydata", false},
      {u"a?c", u"abc", true},           {u"a?c", u"ac", false},
      {u"*test*", u"my_Test_x.c", true}, {u"*test*", u"tes.c", false},
      // Double-byte names, and the case of letters beyond ASCII.
      {u"日本*.txt", u"日本語.txt", true}, {u"日本*.txt", u"日本語.TXT", true},
      {u"日本*.txt", u"にほん.txt", false}, {u"ファイル?.c", u"ファイル1.c", true},
      {u"ファイル?.c", u"ファイル12.c", false}, {u"*.ｔｘｔ", u"メモ.ＴＸＴ", true},
      {u"ｄａｔａ*", u"ＤＡＴＡ1", true},  {u"*.ä", u"x.Ä", true},
      {u"?.txt", u"\U00020B9F.txt", true}, {u"??.txt", u"\U00020B9F.txt", false},
      {u"表*", u"表示.c", true},          {u"*示.c", u"表示.c", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.pattern) + " ~ " + ToUtf8(c.name));
    EXPECT_EQ(FileMask::Parse(c.pattern).TakesFile(u"", c.name), c.matches);
  }
}

// The quick forms (a name's end, its start, the whole name, every name) give what the
// wildcard match gives, on ASCII names where its case rule is the system's.
TEST(FileMask, QuickFormsAgreeWithTheWildcardMatch) {
  const Text patterns[] = {u"*.c",  u"*.min.js", u"a*",  u"ab", u"*",   u"**",
                           u"*a",   u"a**",      u"**c", u"?",  u"*?*", u"a*c"};
  const Text names[] = {u"",    u"a",   u"A.C",      u"x.c",      u"c",  u".c",  u"ab",
                        u"aB",  u"abc", u"b.min.js", u"min.js",   u"AC", u"ca",  u"a.c.c"};
  for (const Text& p : patterns) {
    FileMask mask = FileMask::Parse(p);
    for (const Text& n : names) {
      SCOPED_TRACE(ToUtf8(p) + " ~ " + ToUtf8(n));
      // The empty name can't be a file's; the mask still answers as the wildcard does.
      EXPECT_EQ(mask.TakesFile(u"", n), MatchesWildcard(n, p));
    }
  }
}

}  // namespace
}  // namespace pd::search::engine::test
