// Large files split into pieces that several threads search at once: whatever the cuts,
// the threads and the bytes, the entries are those of the whole file searched alone.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "search/engine/matcher_helpers.h"
#include "search/engine/memory_file_system.h"
#include "search/engine/one_at_a_time.h"
#include "search/engine/search_run.h"

namespace pd::search::engine::test {
namespace {

struct Outcome {
  RunEnd end;
  std::vector<std::string> entries;   // through the batches
  std::vector<std::string> rendered;  // through a render hook
};

Outcome SearchBoth(FileSystem& fs, SearchRequest req) {
  Outcome out;
  AbortFlag abort{0};
  {
    SearchSink sink;
    sink.hits = [&](const Text& file, HitBatch& hits) { AppendEntries(file, hits, out.entries); };
    out.end = SearchRun(req, abort, fs).Run(sink);
  }
  SearchSink sink;
  std::string written;
  sink.render = [](const Text& path, const HitBatch& hits, std::string& text) {
    std::vector<std::string> entries;
    AppendEntries(path, hits, entries);
    for (auto& e : entries) text += e + "\n";
  };
  sink.write = [&](const Text&, std::string& bytes) { written += bytes; };
  EXPECT_EQ(SearchRun(req, abort, fs).Run(sink), out.end);
  for (std::size_t at = 0, nl; (nl = written.find('\n', at)) != std::string::npos; at = nl + 1)
    out.rendered.push_back(written.substr(at, nl - at));
  return out;
}

// Bytes of the kinds the raw search must take care of: hits, line ends of every kind,
// UTF-8 and Shift-JIS characters (a lead byte before "ab" takes the "a" into a character;
// before CR LF it may take the CR), the non-ASCII letters that upper-case to ASCII.
std::string RandomBytes(std::mt19937& rng, std::size_t size, int flavour) {
  static const char* const kAscii[] = {"ab", "AB", "aB", "x", "  ", "\n", "\r\n", "\r", "\n\n"};
  static const char* const kUtf8[] = {"\xC3\xA9", "\xE6\xA4\x9C", "\xC5\xBF", "\xC4\xB1", "a\xE6\xA4\x9C" "b"};
  static const char* const kSjis[] = {"\x8C\x9F", "\x82" "ab", "\x82\r\n", "\x82\n", "\x83\x41"};
  // EUC-JP: 検 in two bytes, a kana, a half-width kana, a JIS X 0212 kanji, 検 between letters.
  static const char* const kEuc[] = {"\xB8\xA1", "\xA4\xA2", "\x8E\xB6", "\x8F\xB0\xA1", "a\xB8\xA1" "b"};
  // ISO-2022-JP: 検 between escapes, JIS bytes that read "8!" in ASCII, a half-width kana.
  static const char* const kIso[] = {"\x1B$B8!\x1B(B", "\x1B$B8!", "\x1B(Bab", "\x1B(I6\x1B(B", "8!"};
  std::uniform_int_distribution<int> pick(0, 999);
  // Where the first non-ASCII byte may come: the encoding is decided there, often in a
  // piece after the first.
  std::size_t plainTo = flavour == 0 ? size : size * static_cast<std::size_t>(pick(rng)) / 1000;
  std::string out;
  while (out.size() < size) {
    int r = pick(rng);
    if (out.size() < plainTo || r < 900) {
      out += kAscii[r % 9];
    } else if (flavour == 4) {
      out += kEuc[r % 5];
    } else if (flavour == 5) {
      out += kIso[r % 5];
    } else if (flavour == 1 || (flavour == 3 && out.size() < size / 2)) {
      out += kSjis[r % 5];
    } else {
      out += kUtf8[r % 5];
    }
    if (r < 3) out += std::string(static_cast<std::size_t>(pick(rng)) * 40, 'y');  // a long line
  }
  return out;
}

// Random trees of large files (all ASCII, Shift-JIS, UTF-8, Shift-JIS then UTF-8, a
// UTF-8 mark, EUC-JP, ISO-2022-JP, a UTF-16 mark, UTF-16 without one, a binary file, one
// line the raw search can't take) cut into small pieces, with binary files searched and
// left out.
TEST(SearchRunPieces, SplitFilesGiveTheEntriesOfWholeFiles) {
  struct Case {
    const char16_t* text;
    int mode;
  };
  const Case searches[] = {{u"ab", 1}, {u"ab", 0}, {u"\u691c", 1}, {u"a\u691cb", 1}, {u"8!", 1}};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed);
    MemoryFileSystem fs;
    for (int i = 0; i < 7; ++i) {
      std::size_t size = 20000 + rng() % 200000;
      std::string bytes = RandomBytes(rng, size, i % 4);
      if (i == 4) bytes = "\xEF\xBB\xBF" + bytes;
      fs.AddFile(FromUtf8("T\\f" + std::to_string(i)), bytes);
    }
    for (int flavour : {4, 5})
      fs.AddFile(FromUtf8("T\\j" + std::to_string(flavour)),
                 RandomBytes(rng, 20000 + rng() % 200000, flavour));
    std::string utf16;
    for (int k = 0; k < 20000; ++k)
      utf16 += k % 7 ? std::string("a\0b\0\n\0", 6) : std::string("\x1C\x69", 2) /*検*/;
    fs.AddFile(u"T\\g16", "\xFF\xFE" + utf16);
    fs.AddFile(u"T\\g16n", utf16);
    // Binary files whose later pieces would read as EUC-JP or ISO-2022-JP in a text file.
    for (int flavour : {4, 5})
      fs.AddFile(FromUtf8("T\\bin" + std::to_string(flavour)),
                 std::string("\x7F" "ELF\2\1\1\0\0\0", 10) + std::string(30000, 'x') +
                     RandomBytes(rng, 90000, flavour));
    if (seed == 1) {
      // A line longer than the raw search holds, in the middle of a split file.
      fs.AddFile(u"T\\long", RandomBytes(rng, 50000, 0) + std::string(800000, 'y') + "ab\n" +
                                 RandomBytes(rng, 50000, 2));
    }
    for (const Case& s : searches) {
     for (bool skipBinary : {false, true}) {
      const MatchOptions options{s.mode, skipBinary};
      std::vector<std::string> want = OneAtATime(fs, u"T", s.text, options).entries;
      ASSERT_FALSE(want.empty());
      // Binary files left out, on a few threads only: their pieces are not searched apart.
      for (unsigned threads : skipBinary ? std::vector<unsigned>{3} : std::vector<unsigned>{1, 2, 3, 8}) {
        SearchRequest req{PlaceKind::Tree, u"T", s.text, options, threads};
        req.pieceBytes = 512 + rng() % 12000;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", text " + ToUtf8(s.text) + ", mode " +
                     std::to_string(s.mode) + (skipBinary ? ", binary files left out" : "") +
                     ", threads " + std::to_string(threads) +
                     ", pieces of " + std::to_string(req.pieceBytes));
        Outcome got = SearchBoth(fs, req);
        EXPECT_EQ(got.end, RunEnd::Finished);
        EXPECT_EQ(got.entries, want);
        EXPECT_EQ(got.rendered, want);
      }
     }
    }
  }
}

// Cuts at every kind of line end and hits on either side of them: a file of many short
// lines, pieces of a few bytes.
TEST(SearchRunPieces, CutsBetweenLinesOfEveryKind) {
  const char* const bodies[] = {
      "ab\r\nab\rab\nab\r\n\r\nxab\rab",  // CR LF, CR, LF, empty lines
      "\r\r\r\nab\n\n\rab",               // runs of line ends
      "a\r\nb ab\r",                      // a hit after a cut, a CR at the very end
  };
  for (const char* body : bodies) {
    std::string bytes;
    for (int k = 0; k < 400; ++k) bytes += body;
    MemoryFileSystem fs;
    fs.AddFile(u"T\\f", bytes);
    std::vector<std::string> want = OneAtATime(fs, u"T", u"ab", 1).entries;
    for (std::uint64_t piece : {16u, 17u, 33u, 100u}) {
      SearchRequest req{PlaceKind::File, u"T\\f", u"ab", {1}, 4};
      req.pieceBytes = piece;
      SCOPED_TRACE(std::string("body ") + body + ", pieces of " + std::to_string(piece));
      Outcome got = SearchBoth(fs, req);
      EXPECT_EQ(got.end, RunEnd::Finished);
      EXPECT_EQ(got.entries, want);
      EXPECT_EQ(got.rendered, want);
    }
  }
}

// A colour log whose first escape is no ISO-2022-JP, with JIS escapes far past its
// sample: a later piece on its own would read them as ISO-2022-JP, the file reads them
// as characters.
TEST(SearchRunPieces, EscapesFoundToBeCharactersStaySoInLaterPieces) {
  std::string bytes;
  for (int k = 0; k < 5000; ++k) bytes += "\x1B[32mok\x1B(B\x1B[m 8!\n";
  for (int k = 0; k < 8000; ++k) bytes += "\x1B$B8!\x1B(B\n";
  MemoryFileSystem fs;
  fs.AddFile(u"T\\f", bytes);
  const std::vector<std::string> want = OneAtATime(fs, u"T", u"8!", 1).entries;
  ASSERT_EQ(want.size(), 13000u);  // its sample is all colour
  for (std::uint64_t piece : {4096u, 20000u}) {
    SearchRequest req{PlaceKind::File, u"T\\f", u"8!", {1}, 4};
    req.pieceBytes = piece;
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    Outcome got = SearchBoth(fs, req);
    EXPECT_EQ(got.end, RunEnd::Finished);
    EXPECT_EQ(got.entries, want);
  }
}

// Pieces with more hits than a piece may hold until its turn: they are searched again
// then, their hits passed on as they are found, in order.
TEST(SearchRunPieces, PiecesWithTooManyHitsToHoldAreSearchedAgainInOrder) {
  std::string bytes;
  for (int k = 0; k < 100000; ++k) bytes += k % 5000 == 7 ? "none\n" : "xx ab xxxxxxxxxxxxxxxxxxxxxxxx\r\n";
  MemoryFileSystem fs;
  fs.AddFile(u"T\\f", bytes);
  std::vector<std::string> want = OneAtATime(fs, u"T", u"ab", 1).entries;
  SearchRequest req{PlaceKind::File, u"T\\f", u"ab", {1}, 4};
  req.pieceBytes = 1u << 20;  // each piece holds about 33,000 hits on lines of their own
  Outcome got = SearchBoth(fs, req);
  EXPECT_EQ(got.end, RunEnd::Finished);
  EXPECT_EQ(got.entries, want);
  EXPECT_EQ(got.rendered, want);
}

// Pieces with many hits, yet few enough to hold: each takes the file's line numbers as
// soon as the pieces before it are counted, on its own thread.
TEST(SearchRunPieces, PiecesWithManyHitsNumberThemOnTheirOwnThread) {
  std::string bytes;
  for (int k = 0; k < 60000; ++k) bytes += k % 777 == 3 ? "none\r\n" : "xx ab x\n";
  MemoryFileSystem fs;
  fs.AddFile(u"T\\f", bytes);
  const std::vector<std::string> want = OneAtATime(fs, u"T", u"ab", 1).entries;
  for (unsigned threads : {2u, 4u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    SearchRequest req{PlaceKind::File, u"T\\f", u"ab", {1}, threads};
    req.pieceBytes = 64u << 10;  // about 8,000 hits a piece: more than are left to the poster
    Outcome got = SearchBoth(fs, req);
    EXPECT_EQ(got.end, RunEnd::Finished);
    EXPECT_EQ(got.entries, want);
    EXPECT_EQ(got.rendered, want);
  }
}

// A file that shrinks after it was opened: its size says more than there is to read. The
// run ends as for the bytes that are there, whatever piece they end in.
class ShrunkFileSystem : public MemoryFileSystem {
 public:
  std::uint64_t claimedSize = 0;
  std::unique_ptr<ByteSource> Open(const Text& file) override {
    auto inner = MemoryFileSystem::Open(file);
    if (!inner) return nullptr;
    struct Shrunk : ByteSource {
      std::unique_ptr<ByteSource> inner;
      std::uint64_t size;
      long long Read(void* b, std::size_t n) override { return inner->Read(b, n); }
      std::optional<std::uint64_t> Size() const override { return size; }
      bool Seek(std::uint64_t at) override { return inner->Seek(at); }
      long long ReadAt(std::uint64_t at, void* b, std::size_t n) override {
        return inner->ReadAt(at, b, n);
      }
      bool ReadsAt() const override { return inner->ReadsAt(); }
    };
    auto s = std::make_unique<Shrunk>();
    s->inner = std::move(inner);
    s->size = claimedSize;
    return s;
  }
};

TEST(SearchRunPieces, AFileTruncatedWhileSearchedEndsWhereItsBytesEnd) {
  std::mt19937 rng(7);
  std::string bytes = RandomBytes(rng, 60000, 2);
  for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{5000}, std::size_t{33333}}) {
    ShrunkFileSystem fs;
    fs.AddFile(u"T\\f", bytes.substr(0, keep));
    fs.claimedSize = bytes.size();
    std::vector<std::string> want = OneAtATime(fs, u"T", u"ab", 1).entries;
    SearchRequest req{PlaceKind::File, u"T\\f", u"ab", {1}, 8};
    req.pieceBytes = 4096;
    SCOPED_TRACE("bytes left " + std::to_string(keep));
    Outcome got = SearchBoth(fs, req);
    EXPECT_EQ(got.end, RunEnd::Finished);
    EXPECT_EQ(got.entries, want);
    EXPECT_EQ(got.rendered, want);
  }
}

// A file replaced under its path once it is open (an editor's save by rename, a log's
// rotation): every piece is read from the file as it was opened.
class ReplacedFileSystem : public MemoryFileSystem {
 public:
  std::string replacement;
  int opens = 0;
  std::atomic<int> readsAt{0};  // reads of pieces, at their places
  std::unique_ptr<ByteSource> Open(const Text& file) override {
    auto source = MemoryFileSystem::Open(file);
    if (source && opens++ == 0) {
      // The open one keeps its bytes; the path names the new file from now on.
      opened_ = std::make_unique<std::string>(all_);
      AddFile(file, replacement);
      struct Counting : MemoryByteSource {
        Counting(std::string_view bytes, std::atomic<int>& n) : MemoryByteSource(bytes), reads(n) {}
        long long ReadAt(std::uint64_t at, void* b, std::size_t n) override {
          ++reads;
          return MemoryByteSource::ReadAt(at, b, n);
        }
        std::atomic<int>& reads;
      };
      return std::make_unique<Counting>(*opened_, readsAt);
    }
    return source;
  }
  void AddFirst(const Text& path, std::string bytes) {
    all_ = bytes;
    AddFile(path, std::move(bytes));
  }

 private:
  std::string all_;
  std::unique_ptr<std::string> opened_;
};

TEST(SearchRunPieces, AFileReplacedWhileSearchedIsReadAsItWasOpened) {
  std::mt19937 rng(11);
  const std::string first = RandomBytes(rng, 60000, 2), second = RandomBytes(rng, 60000, 0);
  MemoryFileSystem alone;
  alone.AddFile(u"T\\f", first);
  const std::vector<std::string> want = OneAtATime(alone, u"T", u"ab", 1).entries;
  ASSERT_FALSE(want.empty());
  ReplacedFileSystem fs;
  fs.AddFirst(u"T\\f", first);
  fs.replacement = second;
  SearchRequest req{PlaceKind::File, u"T\\f", u"ab", {1}, 8};
  req.pieceBytes = 4096;
  std::vector<std::string> got;
  AbortFlag abort{0};
  SearchSink sink;
  sink.hits = [&](const Text& file, HitBatch& hits) { AppendEntries(file, hits, got); };
  EXPECT_EQ(SearchRun(req, abort, fs).Run(sink), RunEnd::Finished);
  EXPECT_EQ(got, want);
  EXPECT_EQ(fs.opens, 1) << "a piece opened the path again";
  EXPECT_GT(fs.readsAt.load(), 0) << "the file was not split";
}

}  // namespace
}  // namespace pd::search::engine::test
