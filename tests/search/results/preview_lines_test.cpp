// The preview's lines read again from a file around a hit: in every encoding the search
// reads, at the file's start and end, deep in a large file (reading only near the hit), in
// a long line, and in a file that changed since the search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/engine/hit_batch.h"
#include "search/engine/memory_byte_source.h"
#include "search/results/preview_lines.h"
#include "search/results/result_list.h"

namespace pd::search::results {
namespace {

using engine::Encoding;
using engine::test::MemoryByteSource;

// "L<n> あ検 ab" in each encoding: its bytes and its text.
enum class Enc { Ascii, Sjis, Euc, Iso, Utf8, Utf8Mark, Utf16LeMark, Utf16Be };

std::string Utf16Bytes(const std::u16string& t, bool le) {
  std::string out;
  for (char16_t u : t) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += le ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

std::u16string LineText(int n, Enc e) {
  const std::string num = "L" + std::to_string(n) + " ";
  std::u16string t(num.begin(), num.end());
  return t + (e == Enc::Ascii ? u"xx" : u"あ検") + u" ab";
}

std::string LineBytes(int n, Enc e, const char* end) {
  const std::string num = "L" + std::to_string(n) + " ";
  switch (e) {
    case Enc::Ascii: return num + "xx ab" + end;
    case Enc::Sjis: return num + "\x82\xA0\x8C\x9F ab" + end;
    case Enc::Euc: return num + "\xA4\xA2\xB8\xA1 ab" + end;
    case Enc::Iso: return num + "\x1B$B$\"8!\x1B(B ab" + end;
    case Enc::Utf8:
    case Enc::Utf8Mark: return num + "\xE3\x81\x82\xE6\xA4\x9C ab" + end;
    case Enc::Utf16LeMark:
    case Enc::Utf16Be: {
      const std::string text_end(end);
      return Utf16Bytes(LineText(n, e) + std::u16string(text_end.begin(), text_end.end()),
                        e == Enc::Utf16LeMark);
    }
  }
  return {};
}

struct File {
  std::string bytes;
  std::vector<std::uint64_t> starts;  // line n at [n - 1]
};

File MakeFile(Enc e, int lines) {
  File f;
  if (e == Enc::Utf8Mark) f.bytes = "\xEF\xBB\xBF";
  if (e == Enc::Utf16LeMark) f.bytes = "\xFF\xFE";
  for (int n = 1; n <= lines; ++n) {
    f.starts.push_back(f.bytes.size());
    f.bytes += LineBytes(n, e, n % 3 ? "\r\n" : "\n");
  }
  return f;
}

Encoding EngineEncoding(Enc e) {
  switch (e) {
    case Enc::Ascii: return Encoding::Undecided;
    case Enc::Sjis: return Encoding::CodePage;
    case Enc::Euc: return Encoding::EucJp;
    case Enc::Iso: return Encoding::Iso2022Jp;
    case Enc::Utf8:
    case Enc::Utf8Mark: return Encoding::Utf8;
    case Enc::Utf16LeMark: return Encoding::Utf16Le;
    case Enc::Utf16Be: return Encoding::Utf16Be;
  }
  return Encoding::Undecided;
}

// Counts the bytes read, to show that only the hit's neighbourhood is.
class CountingSource : public MemoryByteSource {
 public:
  using MemoryByteSource::MemoryByteSource;
  long long ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    long long r = MemoryByteSource::ReadAt(offset, buffer, n);
    if (r > 0) read += static_cast<std::uint64_t>(r);
    return r;
  }
  std::uint64_t read = 0;
};

TEST(PreviewLines, ShowTheLinesAroundTheHitInEveryEncoding) {
  struct Case {
    Enc enc;
    const char* name;
    const char16_t* header;
  } cases[] = {
      {Enc::Ascii, "ascii", u"ASCII"},          {Enc::Sjis, "shift-jis", u"Shift-JIS"},
      {Enc::Euc, "euc-jp", u"EUC-JP"},          {Enc::Iso, "iso-2022-jp", u"ISO-2022-JP"},
      {Enc::Utf8, "utf-8", u"UTF-8"},           {Enc::Utf8Mark, "utf-8 mark", u"UTF-8 (BOM)"},
      {Enc::Utf16LeMark, "utf-16 le", u"UTF-16 LE (BOM)"}, {Enc::Utf16Be, "utf-16 be", u"UTF-16 BE"},
  };
  // The hit's line, and the first line the pane shows (9 rows): in the middle, shifted at
  // the file's first and last lines.
  const struct {
    int hit, first;
  } places[] = {{15, 11}, {1, 1}, {2, 1}, {30, 22}, {27, 22}};
  for (const Case& c : cases) {
    const File f = MakeFile(c.enc, 30);
    for (auto [hit, first] : places) {
      SCOPED_TRACE(std::string(c.name) + ", hit in line " + std::to_string(hit));
      MemoryByteSource src(f.bytes);
      PreviewRequest rq;
      rq.lineByte = f.starts[hit - 1];
      rq.line = hit;
      rq.encoding = EngineEncoding(c.enc);
      rq.column = 8;
      rq.hitUnits = 2;
      const std::u16string expected = LineText(hit, c.enc);
      rq.expected = expected;
      const Preview p = ReadPreview(src, rq);
      ASSERT_EQ(p.status, Preview::Status::Shown);
      EXPECT_EQ(EncodingName(rq.encoding, p.marked), c.header);
      ASSERT_EQ(p.lines.size(), 9u);
      EXPECT_EQ(p.hitRow, static_cast<std::size_t>(hit - first));
      for (std::size_t r = 0; r < p.lines.size(); ++r) {
        EXPECT_EQ(p.lines[r].number, static_cast<std::uint64_t>(first) + r);
        EXPECT_EQ(p.lines[r].text, LineText(first + static_cast<int>(r), c.enc));
        EXPECT_EQ(ShownColumn(p.lines[r], 8), 7);
      }
    }
  }
}

TEST(PreviewLines, AFirstLineToldFromTheMarkShowsNoMark) {
  for (Enc e : {Enc::Utf8Mark, Enc::Utf16LeMark}) {
    const File f = MakeFile(e, 5);
    MemoryByteSource src(f.bytes);
    PreviewRequest rq;
    rq.lineByte = 0;  // as the decoding scan tells a file's first line
    rq.encoding = EngineEncoding(e);
    const Preview p = ReadPreview(src, rq);
    ASSERT_EQ(p.status, Preview::Status::Shown);
    EXPECT_TRUE(p.marked);
    EXPECT_EQ(p.lines.front().text, LineText(1, e));
  }
}

// A hit deep in a large file: its number is right and only bytes near it are read.
TEST(PreviewLines, ReadOnlyNearAHitDeepInALargeFile) {
  for (Enc e : {Enc::Sjis, Enc::Utf16Be, Enc::Iso}) {
    const File f = MakeFile(e, 200000);
    CountingSource src(f.bytes);
    PreviewRequest rq;
    rq.line = 150001;
    rq.lineByte = f.starts[rq.line - 1];
    rq.encoding = EngineEncoding(e);
    const Preview p = ReadPreview(src, rq);
    ASSERT_EQ(p.status, Preview::Status::Shown);
    ASSERT_EQ(p.lines.size(), 9u);
    EXPECT_EQ(p.lines[p.hitRow].number, 150001u);
    EXPECT_EQ(p.lines[p.hitRow].text, LineText(150001, e));
    EXPECT_EQ(p.lines.back().text, LineText(150005, e));
    EXPECT_LE(src.read, kBytesBefore + kBytesAfter + 64);
  }
}

// JIS text whose set lasts across line ends: a line that begins inside a two-byte set,
// its escape far before the bytes read around the hit.
TEST(PreviewLines, Iso2022LinesBeginInTheSetOfTheLastEscape) {
  std::string bytes = "start\n\x1B$B$\"\n";
  std::vector<std::uint64_t> starts{0, 6};
  for (int n = 0; n < 20000; ++n) {
    starts.push_back(bytes.size());
    bytes += "8!8!\n";  // 検検 in JIS X 0208
  }
  bytes += "\x1B(Bend\n";
  MemoryByteSource src(bytes);
  PreviewRequest rq;
  rq.line = 19000;
  rq.lineByte = starts[rq.line - 1];
  rq.encoding = Encoding::Iso2022Jp;
  rq.expected = u"検検";
  const Preview p = ReadPreview(src, rq);
  ASSERT_EQ(p.status, Preview::Status::Shown);
  for (const PreviewLine& l : p.lines) EXPECT_EQ(l.text, u"検検") << l.number;
}

// A UTF-16 unit whose bytes are CR and LF ends no line; the window read before the hit
// starts on a unit.
TEST(PreviewLines, Utf16UnitsHoldingLineEndBytesEndNoLine) {
  std::string bytes = "\xFF\xFE";
  std::vector<std::uint64_t> starts;
  for (int n = 0; n < 10000; ++n) {
    starts.push_back(bytes.size());
    bytes += Utf16Bytes(u"\x0A0D\x0D0A" + std::u16string(n % 2 ? u"a" : u"") + u"\r\n", true);
  }
  MemoryByteSource src(bytes);
  PreviewRequest rq;
  rq.line = 9001;
  rq.lineByte = starts[rq.line - 1];
  rq.encoding = Encoding::Utf16Le;
  const Preview p = ReadPreview(src, rq);
  ASSERT_EQ(p.status, Preview::Status::Shown);
  ASSERT_EQ(p.lines.size(), 9u);
  EXPECT_EQ(p.lines[p.hitRow].number, 9001u);
  EXPECT_EQ(p.lines[p.hitRow].text, u"\x0A0D\x0D0A");
  EXPECT_EQ(p.lines[p.hitRow + 1].text, u"\x0A0D\x0D0A" u"a");
}

TEST(PreviewLines, ALongLineIsCutAroundItsHit) {
  const std::string longLine = std::string(50000, 'x') + "ab" + std::string(50000, 'y');
  const std::string bytes = "before\n" + longLine + "\nafter " + std::string(1000, 'z') + "\n";
  struct {
    const char* name;
    std::uint64_t line, lineByte, column;
    std::size_t row;
  } cases[] = {{"hit far into a long line", 2, 7, 50001, 1}, {"long line after the hit", 1, 0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryByteSource src(bytes);
    PreviewRequest rq;
    rq.line = c.line;
    rq.lineByte = c.lineByte;
    rq.encoding = Encoding::Undecided;
    rq.column = c.column;
    rq.hitUnits = 2;
    rq.widthUnits = 300;
    const Preview p = ReadPreview(src, rq);
    ASSERT_EQ(p.status, Preview::Status::Shown);
    ASSERT_EQ(p.lines.size(), 3u);
    EXPECT_EQ(p.hitRow, c.row);
    const PreviewLine& l = p.lines[1];
    EXPECT_LE(l.text.size(), 302u);
    EXPECT_EQ(l.text.back(), u'…');
    if (c.column > 1) {
      EXPECT_EQ(l.text.front(), u'…');
      const std::int64_t at = ShownColumn(l, c.column);
      ASSERT_GE(at, 1);
      EXPECT_EQ(l.text.substr(static_cast<std::size_t>(at), 2), u"ab");
    } else {
      EXPECT_EQ(l.text.front(), u'x');
      EXPECT_EQ(ShownColumn(l, 50001), -1);  // cut off
    }
    EXPECT_EQ(p.lines[2].text.substr(0, 6), u"after ");
    EXPECT_EQ(p.lines[2].text.back(), u'…');
  }
}

TEST(PreviewLines, AFileChangedSinceTheSearchIsToldNotShown) {
  const File f = MakeFile(Enc::Utf8, 30);
  const std::string shorter = f.bytes.substr(0, f.starts[10]);
  const std::string edited = "new first line\n" + f.bytes;
  struct {
    const char* name;
    const std::string* bytes;
    std::uint64_t lineByte;
    std::uint64_t line;
    Preview::Status status;
  } cases[] = {
      {"cut short before the line", &shorter, f.starts[19], 20, Preview::Status::Changed},
      {"the place is inside a line now", &edited, f.starts[19], 20, Preview::Status::Changed},
      {"the line there is another", &f.bytes, f.starts[18], 20, Preview::Status::Changed},
      {"more line ends before the place than lines", &f.bytes, f.starts[19], 3,
       Preview::Status::Changed},
      {"no place known", &f.bytes, engine::HitBatch::kNoByte, 20, Preview::Status::NoPlace},
      {"empty file", nullptr, f.starts[19], 20, Preview::Status::Changed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string empty;
    MemoryByteSource src(c.bytes ? *c.bytes : empty);
    PreviewRequest rq;
    rq.line = c.line;
    rq.lineByte = c.lineByte;
    rq.encoding = Encoding::Utf8;
    const std::u16string expected = LineText(20, Enc::Utf8);
    rq.expected = expected;
    const Preview p = ReadPreview(src, rq);
    EXPECT_EQ(p.status, c.status);
    EXPECT_TRUE(p.lines.empty());
    EXPECT_FALSE(PreviewMessage(p.status).empty());
  }
}

// The list keeps each line's place and each file's encoding, and gives the file's hits
// on the lines the pane shows.
TEST(PreviewLines, TheListKeepsPlacesEncodingsAndAFilesHits) {
  ResultList list;
  engine::HitBatch a;
  a.Add(3, 5, u"xx ab ab", 2, 40);
  a.Add(3, 8, u"xx ab ab", 2, 40);
  a.Add(9, 1, u"ab", 2, 120);
  engine::HitBatch a2;  // the same file's next batch, its encoding decided by then
  a2.SetEncoding(Encoding::EucJp);
  a2.Add(12, 2, u" ab", 0, 200);
  engine::HitBatch b;
  b.SetEncoding(Encoding::Utf16Le);
  b.Add(1, 1, u"ab", 2, 2);
  ASSERT_TRUE(list.Add(u"a", a));
  ASSERT_TRUE(list.Add(u"a", a2));
  ASSERT_TRUE(list.Add(u"b", b));
  list.SetHitLength(2);

  const ResultList::FilePlace pa = list.FilePlaceAt(2);
  EXPECT_EQ(pa.path, u"a");
  EXPECT_EQ(pa.line, 9u);
  EXPECT_EQ(pa.lineByte, 120u);
  EXPECT_EQ(pa.encoding, Encoding::EucJp);
  EXPECT_EQ(pa.firstEntry, 0u);
  EXPECT_EQ(pa.endEntry, 4u);
  const ResultList::FilePlace pb = list.FilePlaceAt(4);
  EXPECT_EQ(pb.lineByte, 2u);
  EXPECT_EQ(pb.encoding, Encoding::Utf16Le);
  EXPECT_EQ(pb.firstEntry, 4u);
  EXPECT_EQ(pb.endEntry, 5u);
  EXPECT_EQ(list.FilePlaceAt(5).path, u"");

  const auto hits = list.FileHitsOnLines(0, 4, 12);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].line, 9u);
  EXPECT_EQ(hits[1].line, 12u);
  EXPECT_EQ(hits[1].column, 2u);
  const auto same = list.FileHitsOnLines(1, 3, 3);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[1].column, 8u);
  EXPECT_EQ(same[1].units, 2u);
  EXPECT_TRUE(list.FileHitsOnLines(4, 2, 9).empty());  // the other file's lines are not its
}

}  // namespace
}  // namespace pd::search::results
