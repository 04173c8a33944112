#include "search/results/editor_command.h"

#include <gtest/gtest.h>

namespace pd::search::results {
namespace {

const Text kProgram = u"C:\\Program Files\\editor\\editor.exe";
const Text kPath = u"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt";

// Hits whose columns differ by count. "日本語 abc" at "a": 5 characters, 5 units, 8 bytes
// (3 double-byte characters before it); "𠮷野家 abc" at "a": 5 characters, 6 units (the
// surrogate pair), 8 bytes; "日本" with the hit 2 units past its end (a cut line text):
// 4, 4, 6.
const EditorHit kWide{kPath, 12, 5, u"日本語 abc"};
const EditorHit kPair{kPath, 3, 6, u"\U00020BB7野家 abc"};
const EditorHit kPastEnd{kPath, 7, 4, u"日本"};

EditorHit WithPath(EditorHit hit, TextView path) {
  hit.path = path;
  return hit;
}

TEST(EditorCommand, EachEditorsCommandLineForAHit) {
  const struct {
    const char* label;
    EditorChoice choice;
    EditorHit hit;
    Text expected;
  } cases[] = {
      {"Sakura: -Y= line, -X= UTF-16 column", {EditorKind::Sakura, kProgram, u""}, kWide,
       u"\"C:\\Program Files\\editor\\editor.exe\" -Y=12 -X=5 \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\""},
      {"Sakura after a surrogate pair", {EditorKind::Sakura, kProgram, u""}, kPair,
       u"\"C:\\Program Files\\editor\\editor.exe\" -Y=3 -X=6 \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\""},
      {"Hidemaru: /j line, byte column", {EditorKind::Hidemaru, kProgram, u""}, kWide,
       u"\"C:\\Program Files\\editor\\editor.exe\" /j12,8 \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\""},
      {"Hidemaru after a surrogate pair", {EditorKind::Hidemaru, kProgram, u""}, kPair,
       u"\"C:\\Program Files\\editor\\editor.exe\" /j3,8 \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\""},
      {"EmEditor: /l line, /cl UTF-16 column", {EditorKind::EmEditor, kProgram, u""}, kWide,
       u"\"C:\\Program Files\\editor\\editor.exe\" \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\" /l 12 /cl 5"},
      {"EmEditor after a surrogate pair", {EditorKind::EmEditor, kProgram, u""}, kPair,
       u"\"C:\\Program Files\\editor\\editor.exe\" \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\" /l 3 /cl 6"},
      {"VS Code: --goto file:line:UTF-16 column", {EditorKind::VsCode, kProgram, u""}, kWide,
       u"\"C:\\Program Files\\editor\\editor.exe\" --goto \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\":12:5"},
      {"VS Code after a surrogate pair", {EditorKind::VsCode, kProgram, u""}, kPair,
       u"\"C:\\Program Files\\editor\\editor.exe\" --goto \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\":3:6"},
      {"Notepad++: -n line, -c character column", {EditorKind::NotepadPlusPlus, kProgram, u""}, kWide,
       u"\"C:\\Program Files\\editor\\editor.exe\" -n12 -c5 \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\""},
      {"Notepad++ after a surrogate pair", {EditorKind::NotepadPlusPlus, kProgram, u""}, kPair,
       u"\"C:\\Program Files\\editor\\editor.exe\" -n3 -c5 \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\""},
      {"a preset keeps its own template", {EditorKind::NotepadPlusPlus, kProgram, u"%line% x"}, kWide,
       u"\"C:\\Program Files\\editor\\editor.exe\" -n12 -c5 \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\""},

      {"Other: every placeholder",
       {EditorKind::Other, kProgram, u"%path% %line% %column% %column16% %bytecolumn%"}, kPair,
       u"\"C:\\Program Files\\editor\\editor.exe\" \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\" 3 5 6 8"},
      {"Other: placeholders repeated", {EditorKind::Other, kProgram, u"%line%:%line% %path% %path%"}, kPair,
       u"\"C:\\Program Files\\editor\\editor.exe\" 3:3 \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\" "
       u"\"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt\""},
      {"Other: unknown %...% and a lone % stay", {EditorKind::Other, kProgram, u"%file% %LINE% %line% 100%"},
       kPair, u"\"C:\\Program Files\\editor\\editor.exe\" %file% %LINE% 3 100%"},
      {"Other: no %path%", {EditorKind::Other, kProgram, u"--line=%line%"}, kPair,
       u"\"C:\\Program Files\\editor\\editor.exe\" --line=3"},
      {"Other: %path% inside the template's own quotes", {EditorKind::Other, kProgram, u"\"%path%:%line%\""},
       kPair, u"\"C:\\Program Files\\editor\\editor.exe\" \"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt:3\""},
      {"Other: a path right after another: the quote opens past its first word",
       {EditorKind::Other, kProgram, u"%path%%path%"}, WithPath(kPair, u"C:\\a b\\c.txt"),
       u"\"C:\\Program Files\\editor\\editor.exe\" \"C:\\a b\\c.txt\"C:\\a\" b\\c.txt\""},
      {"Other: a path after the template's own doubled quote, which ended its quoted part",
       {EditorKind::Other, kProgram, u"\"a\"\"b %path%"}, WithPath(kPair, u"C:\\a b.txt"),
       u"\"C:\\Program Files\\editor\\editor.exe\" \"a\"\"b \"C:\\a b.txt\""},
      {"Other: backslashes before it are doubled before the quote",
       {EditorKind::Other, kProgram, u"\\%path%"}, WithPath(kPair, u"C:\\a b.txt"),
       u"\"C:\\Program Files\\editor\\editor.exe\" \\\\\"C:\\a b.txt\""},
      {"Other: a quote after it goes on its quoted part",
       {EditorKind::Other, kProgram, u"%path%\":x\""}, WithPath(kPair, u"C:\\a b.txt"),
       u"\"C:\\Program Files\\editor\\editor.exe\" \"C:\\a b.txt:x\""},
      {"Other: a path holding placeholder text is not expanded again", {EditorKind::Other, kProgram, u"%path% %line%"},
       WithPath(kPair, u"C:\\tmp\\%line% %column%.txt"),
       u"\"C:\\Program Files\\editor\\editor.exe\" \"C:\\tmp\\%line% %column%.txt\" 3"},
      {"Other: a hit past the end of a cut line text", {EditorKind::Other, kProgram, u"%column% %column16% %bytecolumn%"},
       kPastEnd, u"\"C:\\Program Files\\editor\\editor.exe\" 4 4 6"},
      {"Other: an empty template", {EditorKind::Other, kProgram, u""}, kPair,
       u"\"C:\\Program Files\\editor\\editor.exe\""},

      {"refused: None", {EditorKind::None, kProgram, u"%path%"}, kWide, u""},
      {"refused: no program", {EditorKind::Sakura, u"", u""}, kWide, u""},
      {"refused: a program with a quote", {EditorKind::Sakura, u"C:\\a\" b\\e.exe", u""}, kWide, u""},
      {"refused: a path with a quote", {EditorKind::Other, kProgram, u"%line%"},
       WithPath(kWide, u"C:\\a\" -x \"b.txt"), u""},
      {"refused: an empty path", {EditorKind::VsCode, kProgram, u""}, WithPath(kWide, u""), u""},
      {"refused: a path ending in \\", {EditorKind::Sakura, kProgram, u""}, WithPath(kWide, u"C:\\dir\\"), u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ToUtf8(EditorCommandLine(c.choice, c.hit)), ToUtf8(c.expected));
  }
}

TEST(EditorCommand, NamesAndStoredNumbers) {
  const struct {
    EditorKind kind;
    int stored;
    TextView name;
  } cases[] = {
      {EditorKind::None, 0, u""},
      {EditorKind::Sakura, 1, u"サクラエディタ"},
      {EditorKind::Hidemaru, 2, u"秀丸エディタ"},
      {EditorKind::EmEditor, 3, u"EmEditor"},
      {EditorKind::VsCode, 4, u"Visual Studio Code"},
      {EditorKind::NotepadPlusPlus, 5, u"Notepad++"},
      {EditorKind::Other, 6, u"その他"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.kind), c.stored);
    EXPECT_EQ(ToUtf8(EditorName(c.kind)), ToUtf8(c.name)) << c.stored;
  }
}

}  // namespace
}  // namespace pd::search::results
