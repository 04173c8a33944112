// A hit past the 16,384 units an entry carries of its line: its columns counted in the
// file's own line, against the search's own hits on files of each encoding, read in blocks
// cut anywhere (a CR LF, a double-byte character, a surrogate pair at a block's edge).
#include "search/results/line_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/strings.h"
#include "search/engine/line_matcher.h"
#include "search/engine/memory_byte_source.h"
#include "search/results/editor_command.h"

namespace pd::search::results {
namespace {

using engine::test::MemoryByteSource;

struct Hit {
  std::uint64_t line, column;
  Text lineText;
};

class Hits : public engine::HitSink {
 public:
  bool Add(std::uint64_t line, std::uint64_t column, TextView lineText, std::size_t) override {
    found.push_back({line, column, Text(lineText)});
    return true;
  }
  std::vector<Hit> found;
};

std::vector<Hit> Search(const std::string& bytes, TextView text) {
  engine::LineMatcher matcher(text, engine::MatchOptions{});
  MemoryByteSource source(bytes);
  Hits hits;
  matcher.Scan(source, nullptr, hits);
  return hits.found;
}

std::string Utf16Le(TextView text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

EditorColumns Counted(TextView prefix) {
  std::uint64_t characters = 0;
  for (std::size_t i = 0; i < prefix.size(); i += CharUnitsAt(prefix, i)) ++characters;
  return {characters + 1, prefix.size() + 1, codepage::ByteWidth(prefix) + 1};
}

// Lines before the long one, ended each way; the long line's hit lies far past the cut.
Text LongLineText(TextView piece, std::size_t hitAt) {
  Text line;
  while (line.size() < hitAt) line += piece;
  return line + u"needle and the rest";
}

TEST(LineColumns, AHitPastTheCutIsCountedInTheFilesOwnLine) {
  const struct {
    const char* label;
    TextView piece;  // repeated before the hit
    std::string (*encode)(TextView);
  } encodings[] = {
      {"Shift-JIS", u"日本語abc　ｶﾅ\t", [](TextView t) { return codepage::Encode(t); }},
      {"UTF-8 with a surrogate pair", u"日本\U00020BB7語 é", [](TextView t) { return ToUtf8(t); }},
      {"UTF-16 with a surrogate pair", u"日本\U00020BB7語 é", Utf16Le},
  };
  for (const auto& e : encodings) {
    for (std::size_t hitAt : {20000u, 40001u}) {
      const Text longLine = LongLineText(e.piece, hitAt);
      const Text text = u"first\r" + Text(u"second\n") + u"third\r\n" + longLine + u"\r\nlast needle\n";
      const std::string bytes = e.encode(text);
      const std::vector<Hit> hits = Search(bytes, u"needle");
      ASSERT_EQ(hits.size(), 2u) << e.label;
      const Hit& hit = hits[0];
      ASSERT_EQ(hit.lineText.size(), engine::kMaxLineText) << e.label;
      ASSERT_GT(hit.column - 1, hit.lineText.size()) << e.label;
      const EditorColumns want = Counted(TextView(longLine).substr(0, hit.column - 1));
      // The entry's text alone counts each unit past its end as one character and one byte.
      const EditorHit entry{u"C:\\f.txt", hit.line, hit.column, hit.lineText};
      ASSERT_NE(ExpandEditorArguments(u"%bytecolumn%", entry), DecimalText(want.bytes)) << "a fixture that shows nothing";
      for (std::size_t block : {std::size_t{1021}, std::size_t{4093}, std::size_t{64 * 1024}}) {
        SCOPED_TRACE(std::string(e.label) + ", hit at " + std::to_string(hitAt) + ", blocks of " +
                     std::to_string(block));
        MemoryByteSource file(bytes);
        const std::optional<EditorColumns> got = ColumnsInFile(file, hit.line, hit.column, hit.lineText, block);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->characters, want.characters);
        EXPECT_EQ(got->units, want.units);
        EXPECT_EQ(got->bytes, want.bytes);
        EditorHit counted = entry;
        counted.columns = got;
        EXPECT_EQ(ToUtf8(ExpandEditorArguments(u"%column% %column16% %bytecolumn%", counted)),
                  ToUtf8(DecimalText(want.characters) + u" " + DecimalText(want.units) + u" " +
                         DecimalText(want.bytes)));
      }
    }
  }
}

TEST(LineColumns, AFileThatNoLongerHoldsTheLineGivesNothing) {
  const Text longLine = LongLineText(u"日本語abc", 20000);
  const std::string bytes = codepage::Encode(u"x\r\n" + longLine + u"\r\n");
  const std::vector<Hit> hits = Search(bytes, u"needle");
  ASSERT_EQ(hits.size(), 1u);
  const Hit& hit = hits[0];
  Text otherStart = hit.lineText;
  otherStart[100] = u'Z';
  const struct {
    const char* label;
    std::string bytes;
    std::uint64_t line, column;
    Text start;
    bool counted;
  } rows[] = {
      {"as searched", bytes, hit.line, hit.column, hit.lineText, true},
      {"the line begins otherwise now", bytes, hit.line, hit.column, otherStart, false},
      {"the file was cut before the hit", bytes.substr(0, bytes.size() / 2), hit.line, hit.column, hit.lineText, false},
      {"the line is no more", codepage::Encode(u"x\r\n"), hit.line, hit.column, hit.lineText, false},
      {"a line that ends before the hit", bytes, 1, hit.column, u"x", false},
      {"a hit within the entry's text", bytes, hit.line, 100, hit.lineText, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    MemoryByteSource file(row.bytes);
    EXPECT_EQ(ColumnsInFile(file, row.line, row.column, row.start).has_value(), row.counted);
  }
}

// Hidemaru's byte column, and Notepad++'s character column, for a hit past the cut:
// the file's line is read only then, and only for the counts the entry can't give.
TEST(LineColumns, OnlyAHitPastTheCutWithACountedColumnNeedsTheFile) {
  const Text cut(engine::kMaxLineText, u'あ');
  const struct {
    const char* label;
    EditorChoice choice;
    std::uint64_t column;
    bool needs;
  } rows[] = {
      {"Hidemaru: bytes, past the cut", {EditorKind::Hidemaru, u"C:\\h.exe", u""}, 20000, true},
      {"Notepad++: characters, past the cut", {EditorKind::NotepadPlusPlus, u"C:\\n.exe", u""}, 20000, true},
      {"Sakura: units are the entry's own", {EditorKind::Sakura, u"C:\\s.exe", u""}, 20000, false},
      {"other with %bytecolumn%", {EditorKind::Other, u"C:\\e.exe", u"%path% %bytecolumn%"}, 20000, true},
      {"other with %column16% only", {EditorKind::Other, u"C:\\e.exe", u"%path% %column16%"}, 20000, false},
      {"Hidemaru, a hit within the text", {EditorKind::Hidemaru, u"C:\\h.exe", u""}, 16000, false},
      {"Hidemaru, a hit just past its end", {EditorKind::Hidemaru, u"C:\\h.exe", u""}, engine::kMaxLineText + 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(NeedsLineFromFile(row.choice, {u"C:\\f.txt", 2, row.column, cut}), row.needs);
  }
}

}  // namespace
}  // namespace pd::search::results
