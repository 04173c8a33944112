// Every hit's line carries where that line begins in its file, and the encoding the file
// was read in: through the raw scan, the decoding scan (small buffers put every line at an
// edge), long lines, and the pieces of a split file. The places are checked against the
// line starts counted in the bytes on their own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/engine/hit_batch.h"
#include "search/engine/line_matcher.h"
#include "search/engine/memory_byte_source.h"
#include "search/engine/memory_file_system.h"
#include "search/engine/search_run.h"

namespace pd::search::engine::test {
namespace {

// Where each line begins (line n at [n - 1]), counted in units of `step` bytes (2 for
// UTF-16) from `from`, the first line beginning at 0.
std::vector<std::uint64_t> LineStartsOf(const std::string& b, std::size_t step, bool le,
                                        std::size_t from = 0) {
  auto at = [&](std::size_t i) -> unsigned {
    const auto* u = reinterpret_cast<const unsigned char*>(b.data());
    return step == 1 ? u[i] : le ? (u[i] | u[i + 1] << 8) : (u[i] << 8 | u[i + 1]);
  };
  std::vector<std::uint64_t> starts{0};
  for (std::size_t i = from; i + step <= b.size(); i += step) {
    if (at(i) == '\n') {
      starts.push_back(i + step);
    } else if (at(i) == '\r') {
      if (i + 2 * step <= b.size() && at(i + step) == '\n') i += step;
      starts.push_back(i + step);
    }
  }
  return starts;
}

struct Place {
  std::uint64_t line, byte;
  Encoding encoding;
};

class PlaceSink : public HitSink {
 public:
  bool Add(std::uint64_t, std::uint64_t, TextView, std::size_t) override {
    ADD_FAILURE() << "a hit came without its place";
    return true;
  }
  bool AddAt(std::uint64_t line, std::uint64_t, TextView, std::size_t, std::uint64_t byte,
             Encoding e) override {
    places.push_back({line, byte, e});
    return true;
  }
  std::vector<Place> places;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Utf16(const std::u16string& t, bool le, bool mark) {
  std::string out;
  if (mark) out += le ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t u : t) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += le ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

TEST(HitPlaces, EveryLineWithHitsKnowsWhereItBeginsInEachEncoding) {
  // U+0A0D's bytes hold a CR and an LF, and end no line.
  const std::u16string u16 = u"前 ab\r\n\x0A0D検ab\nab ab\rxx\r\n\r\nab";
  // Without a mark the judge takes few such units.
  const std::u16string plain16 = u"前 ab\r\n検ab\nab ab\rxx\r\n\r\nab";
  struct Case {
    const char* name;
    std::string bytes;
    Encoding encoding;
    std::size_t step = 1;
    bool le = true;
    std::size_t mark = 0;
  } cases[] = {
      {"ascii, every line end", Repeat("ab\r\nx\rab ab\n\nab", 50), Encoding::Undecided},
      {"utf-8", Repeat("\xE6\xA4\x9C ab\r\nab\n\xC3\xA9\rab", 40), Encoding::Utf8},
      {"utf-8 mark", "\xEF\xBB\xBF" + Repeat("ab\n\xE6\xA4\x9C\r\nab", 40), Encoding::Utf8, 1, true, 3},
      {"shift-jis", Repeat("\x8C\x9F" "ab\r\n\x83\x41\nab\x82\xA0\r", 40), Encoding::CodePage},
      {"euc-jp", Repeat("\xB8\xA1\xA4\xA2 ab\n\xA4\xA2\xA4\xA4\xA4\xA6\r\nab", 40), Encoding::EucJp},
      {"iso-2022-jp", Repeat("\x1B$B8!\x1B(B ab\r\n\x1B$B8!\n8!\x1B(Bab\n", 40), Encoding::Iso2022Jp},
      {"utf-16 le mark", Utf16(u16 + u16 + u16 + u16 + u16 + u16, true, true),
       Encoding::Utf16Le, 2, true, 2},
      {"utf-16 be", Utf16(plain16 + plain16 + plain16 + plain16 + plain16 + plain16, false, false), Encoding::Utf16Be, 2, false, 0},
      {"long lines", Repeat(std::string(3000, 'y') + "ab" + std::string(5000, 'z') + "\r\nab\n", 12),
       Encoding::Undecided},
  };
  const auto& sjis = codepage::DecodeTable::Table(932);
  MatcherLimits small;
  small.blockBytes = 64;
  small.sampleBytes = 64;
  small.windowUnits = 512;
  small.rawBytes = 256;
  small.lineTextUnits = 100;
  for (const Case& c : cases) {
    for (const MatcherLimits& limits : {MatcherLimits{}, small}) {
      for (std::size_t step : {std::size_t{1}, std::size_t{7}, ~std::size_t{0}}) {
        SCOPED_TRACE(std::string(c.name) + (&limits == &small ? ", small buffers" : "") +
                     ", reads of " + std::to_string(step));
        const std::vector<std::uint64_t> starts = LineStartsOf(c.bytes, c.step, c.le, c.mark);
        LineMatcher m(u"ab", MatchOptions{1}, limits, sjis);
        MemoryByteSource src(c.bytes, step);
        PlaceSink sink;
        m.Scan(src, nullptr, sink);
        ASSERT_GT(sink.places.size(), 20u);
        for (const Place& p : sink.places) {
          ASSERT_LE(p.line, starts.size());
          // The first line may be told from the mark's first byte or from past it.
          if (p.line == 1) EXPECT_TRUE(p.byte == 0 || p.byte == c.mark) << p.byte;
          else EXPECT_EQ(p.byte, starts[p.line - 1]) << "line " << p.line;
        }
        // All ASCII so far is still open; after the first other byte the file's encoding.
        EXPECT_EQ(sink.places.back().encoding, c.encoding);
      }
    }
  }
}

// A large file searched in pieces: the places count from the file's start, not the
// piece's, whichever thread searched the piece and whether it was searched again.
TEST(HitPlaces, PiecesOfASplitFileGiveTheFilesPlaces) {
  std::mt19937 rng(7);
  const char* const parts[] = {"ab", "x", "\n", "\r\n", "\r", "\xE6\xA4\x9C", "  "};
  std::string bytes;
  while (bytes.size() < 200000) {
    bytes += parts[rng() % 7];
    if (rng() % 500 == 0) bytes += std::string(rng() % 3000, 'y');
  }
  const std::vector<std::uint64_t> starts = LineStartsOf(bytes, 1, true);
  MemoryFileSystem fs;
  fs.AddFile(u"T\\f", bytes);
  for (std::uint64_t piece : {997u, 4096u, 30000u}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    SearchRequest req{PlaceKind::File, u"T\\f", u"ab", {1}, 4};
    req.pieceBytes = piece;
    AbortFlag abort{0};
    SearchSink sink;
    std::size_t lines = 0;
    Encoding last = Encoding::Undecided;
    sink.hits = [&](const Text&, HitBatch& hits) {
      last = hits.FileEncoding();
      for (std::size_t i = 0; i < hits.LineCount(); ++i, ++lines) {
        const HitBatch::Line& l = hits.LineAt(i);
        ASSERT_LE(l.number, starts.size());
        EXPECT_EQ(l.byteStart, starts[l.number - 1]) << "line " << l.number;
      }
    };
    EXPECT_EQ(SearchRun(req, abort, fs).Run(sink), RunEnd::Finished);
    EXPECT_GT(lines, 1000u);
    EXPECT_EQ(last, Encoding::Utf8);
  }
}

}  // namespace
}  // namespace pd::search::engine::test
