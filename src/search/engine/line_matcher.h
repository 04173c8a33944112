#pragma once
// The line matcher SSF: finds every place where the search text occurs in the lines of
// one file and reports each hit (its line number, column and line text), by line, then by
// column.
//
// Lines end at CR LF, at CR and at a lone LF. Line numbers and columns count from 1;
// a column counts UTF-16 units of the decoded line (a double-byte code-page character is
// one unit). CaseMode 0 compares through the system's upper-case mapping, 1 exactly; any
// other mode, and a search text holding CR or LF, give no hit. With foldWidthKana, line
// and text are compared folded (see width_kana_fold.h): a hit is then reported where it
// begins in the line, with its own length, which may differ from the text's.
//
// The file is decoded block by block into a bounded window and the whole window is
// searched at once; line bounds and numbers are worked out only around hits. The line
// text of a hit is the line's first MatcherLimits::lineTextUnits units: longer lines are
// reported truncated (their line and column numbers stay exact). Memory per matcher is bounded by
// its buffers (a few MB with the default limits), whatever the size of the file or of its lines,
// and of the text: a text longer than the window is held once, by the plans all copies share
// (only a text that repeats its first MatcherLimits::probeUnits units many times over makes
// the window hold two of it).
//
// Code-page files are decoded by the matcher's code page (the system's unless it is given
// another). A UTF-8 or code-page file is searched in its raw bytes instead, when the code
// page keeps ASCII bytes where they are (see DecodeTable::KeepsAscii) and the text has a
// byte form that every hit must hold (of its first units, for a long text): an ASCII text as it is (letters in either case in
// mode 0, with the bytes of the few non-ASCII characters that upper-case to ASCII, and of
// the full-width forms when width is folded); any other text in mode 1 by its UTF-8 form,
// or in the code page by the forms of one of its characters; with width folded, by every
// form of the character whose forms are fewest. Only the lines that hold a candidate are
// decoded, from their start, and searched as above, so the hits are the same; line ends
// are counted in the bytes. Lines too long for the raw buffers, and UTF-16 files, go on
// through the decoding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "common/codepage_table.h"
#include "common/text.h"
#include "search/engine/abort_flag.h"
#include "search/engine/byte_source.h"
#include "search/engine/case_table.h"
#include "search/engine/file_decoder.h"
#include "search/engine/match_options.h"
#include "search/engine/regex_matcher.h"
#include "search/engine/text_scan.h"
#include "search/engine/width_kana_fold.h"
#include "search/engine/word_kind.h"

namespace pd::search::engine {


// One piece of a file that a run splits across threads, read from the source's current
// position on: `length` bytes that begin at a line start, and end at one (or at the end
// of the file). The piece is searched as it would be as part of the whole file; what it
// needs of the bytes before it is given: the file's encoding when that is known.
struct FilePiece {
  std::uint64_t length = 0;
  // The file's encoding, when it was decided before the piece; else Undecided.
  Encoding encoding = Encoding::Undecided;
  // A JIS escape before the piece was found to be no ISO-2022-JP: its escapes are
  // characters.
  bool escapesText = false;
  bool fileStart = false;  // the piece begins the file (a byte-order mark is looked for)
  // The file's start showed a binary file (a piece after the first reads it so).
  bool binary = false;
  // A piece whose lines must be decoded (see LineMatcher) is decoded on to the end of
  // the file when this is set; else its scan gives up there.
  bool decodeToEnd = false;

  enum class End {
    Scanned,     // every line of the piece was searched
    ToFileEnd,   // the decoding took over and went on to the end of the file
    GaveUp,      // the decoding would have had to take over
    Refused,     // the sink refused a hit
    ReadError,
    Stopped,     // the abort flag
  };
  End end = End::Scanned;
  // The encoding at the end of the piece (Undecided: all ASCII).
  Encoding decided = Encoding::Undecided;
  bool escapesTextAtEnd = false;  // as escapesText, at the end of the piece
  std::uint64_t lineEnds = 0;  // line ends in the piece, when it was Scanned
  // Lines a regular expression could not be matched on to their ends (see LimitedLines).
  std::uint64_t limitedLines = 0;
};

constexpr std::size_t kMaxLineText = 16384;

// The matcher's buffer sizes. The defaults are the program's; tests make them small to
// put every edge case at a buffer edge.
struct MatcherLimits {
  std::size_t blockBytes = 64 * 1024;        // bytes read at a time
  std::size_t sampleBytes = 64 * 1024;       // the encoding sample (see FileDecoder)
  std::size_t windowUnits = 1 << 20;         // decoded units held for one line at most
  std::size_t lineTextUnits = kMaxLineText;  // the longest line text an entry carries
  std::size_t rawBytes = 1 << 20;            // raw bytes held at a time (most files whole)
  // A text longer than half the window is looked for in a long line by its first this
  // many units; what follows each place they are found is compared as the line goes by,
  // so that the window need not hold the text (see LineMatcher::ProcessLongLine).
  std::size_t probeUnits = 4096;
  // Tests: check each CR or LF after a lead byte, as if the code page's lead bytes
  // could take them (what the live table decides otherwise).
  bool rawCheckLeadLineEnds = false;
};

class HitSink {
 public:
  virtual ~HitSink() = default;
  // Takes one hit: a 1-based column of line `line`, whose text is lineText (valid for the
  // call only; the hits of one line come one after another), and the hit's length in the
  // line's units. False when it can take no more (the scan of the file then ends).
  virtual bool Add(std::uint64_t line, std::uint64_t column, TextView lineText,
                   std::size_t length) = 0;
  // The same, with where the hit's line begins in what the scan reads (its first byte,
  // counted from where the scan began; HitBatch::kNoByte when it is not known) and the
  // encoding the file is read in so far. Sinks that keep them take this one.
  virtual bool AddAt(std::uint64_t line, std::uint64_t column, TextView lineText,
                     std::size_t length, std::uint64_t /*lineByte*/, Encoding /*encoding*/) {
    return Add(line, column, lineText, length);
  }
};

class LineMatcher {
 public:
  LineMatcher(TextView searchText, MatchOptions options, const MatcherLimits& limits = {},
              const codepage::DecodeTable& codePage = codepage::DecodeTable::System());
  // The same, keeping the search text itself rather than a copy (a clipboard's may be
  // hundreds of megabytes).
  static LineMatcher Taking(
      Text searchText, MatchOptions options, const MatcherLimits& limits = {},
      const codepage::DecodeTable& codePage = codepage::DecodeTable::System());
  // A matcher for another scanning thread: it shares the search text (which may be as
  // large as the clipboard's) and has buffers of its own.
  LineMatcher(const LineMatcher& other) = default;
  LineMatcher& operator=(const LineMatcher&) = delete;

  // True when no file can give a hit (mode other than 0 or 1, or a line end in the text).
  bool MatchesNothing() const { return matchesNothing_; }

  // The lines that a regular expression could not be matched on to their ends (they
  // reached its limits, or were longer than the window), counted by every copy of the
  // matcher over the files it scanned whole; a piece's are the piece's own, which the one
  // who takes the piece's hits adds.
  std::uint64_t LimitedLines() const;
  void AddLimitedLines(std::uint64_t lines);

  // Scans one file: every hit goes to the sink, in order. Stops early when `abort` reads
  // kAbort between blocks, on a read error, or when the sink refuses.
  void Scan(ByteSource& source, const AbortFlag* abort, HitSink& sink);

  // Whether a large file can be split into pieces (its bytes are searched raw, and line
  // ends are counted in the bytes).
  // (A file of fewer bytes than the text has units can't hold it: never.)
  bool SplitsFiles(std::uint64_t fileBytes);
  // Whether a file whose first bytes are p[0, n) (its first StartSampleBytes(), or all
  // of it) can be split so: not when it is UTF-16, nor binary and left out. `binary`
  // tells whether it is binary.
  bool SplitsFileStarting(const unsigned char* p, std::size_t n, bool& binary) const;
  std::size_t StartSampleBytes() const { return sampleBytes_; }
  // Scans one piece of a file; the line numbers the sink gets count from the piece's
  // first line, as 1.
  void ScanPiece(ByteSource& source, const AbortFlag* abort, HitSink& sink, FilePiece& piece);

 private:
  struct FileState;
  struct RawPlan;
  // What the text is looked for with: made at the first file that can hold the text (a
  // text no file holds builds nothing), once for all the copies of the matcher.
  struct Plans;
  struct Owned {};
  struct OpenHit;
  LineMatcher(Owned, Text searchText, MatchOptions options, const MatcherLimits& limits,
              const codepage::DecodeTable& codePage);
  // Whether bytes of `enc` decode as UTF-8 (the code page may be UTF-8 itself).
  bool DecodesAsUtf8(Encoding enc) const;
  // Decodes one line's bytes (its line end included, or up to the end of the file).
  std::size_t DecodeLine(const unsigned char* p, std::size_t n, Encoding enc, char16_t* out) const;
  // Makes this copy ready to scan: the plans made, if they are not yet.
  void Ready();
  // The decoding scan, from bytes_[0, have) on (pending bytes handed over by the raw scan).
  void DecodeFrom(ByteSource& source, const AbortFlag* abort, FileDecoder& decoder,
                  FileState& st, std::size_t have, bool eof);
  void ScanRaw(ByteSource& source, const AbortFlag* abort, HitSink& sink, FilePiece* piece);
  // The raw scan's steps (see ScanRaw). A step that gives false has ended the scan: it
  // handed the rest over to the decoding, or finished the piece.
  struct RawScan;
  struct RawTurn;
  void FinishRaw(RawScan& s, FilePiece::End e);
  void HandOver(RawScan& s, std::size_t from, bool fresh);
  bool RefillRaw(RawScan& s);  // false on a read error (the scan is not yet ended)
  bool ReadFileStart(RawScan& s);
  bool JudgeStart(RawScan& s);
  // The scan goes on in `enc`, by its filters; when it has none, the rest from b[pos] on
  // is handed over to the decoding.
  bool UseEncoding(RawScan& s, Encoding enc);
  bool CollectWholeFile(RawScan& s, RawTurn& t);
  bool DecideRawEncoding(RawScan& s, RawTurn& t);
  bool CutAtLine(RawScan& s, RawTurn& t);
  void CollectCandidates(RawScan& s, const RawTurn& t);
  bool SearchCandidates(RawScan& s, const RawTurn& t);
  // Where a hit lies: its line, its column (from 0) and the line's text to report.
  struct HitPlace {
    std::uint64_t line;
    std::uint64_t column;
    TextView text;
    std::uint64_t lineByte = ~std::uint64_t{0};  // where the line begins (see HitSink::AddAt)
    Encoding encoding = Encoding::Undecided;
  };
  // Where a hit lies by its position and length in the window: the caller's function,
  // called while ReportHits runs (the raw and the decoding scan both report through it).
  class PlaceOf {
   public:
    template <typename F>
      requires(!std::is_same_v<std::remove_cvref_t<F>, PlaceOf>)
    PlaceOf(F&& f)  // made from the caller's lambda where ReportHits is called
        : f_(&f), call_([](const void* f, std::size_t p, std::size_t n) {
            return (*static_cast<const std::remove_reference_t<F>*>(f))(p, n);
          }) {}
    HitPlace operator()(std::size_t p, std::size_t n) const { return call_(f_, p, n); }

   private:
    const void* f_;
    HitPlace (*call_)(const void*, std::size_t, std::size_t);
  };
  // Finds every hit in the first `units` of the window (folded, when the comparing folds)
  // that begins before `startsBelow`, and reports each to the sink where place(position,
  // length) puts it, position and length in the window's units: the one way a hit is
  // confirmed and reported. False when the sink refuses one.
  // With `open`, the open places of its long line are compared on first.
  // `before`: the kind of the character before the window's first unit (Other at a line
  // start), for whole words.
  bool ReportHits(std::size_t units, HitSink& sink, PlaceOf place,
                  std::size_t startsBelow = ~std::size_t{0}, FileState* open = nullptr,
                  WordKind before = WordKind::Other);
  // Whether a candidate line of bytes (without its end) may hold a regular expression's
  // match: always, for a text that is none.
  bool RegexMayMatch(const unsigned char* line, std::size_t n);
  // This copy's state for matching the pattern, made at its first use.
  RegexMatcher::Scratch& RegexScratch();
  // A regular expression's hits: the matches of each line of the window's first `units`.
  template <typename Report>
  bool ReportRegexHits(std::size_t units, Report&& report);
  void EnsureBytes(std::size_t n);
  bool ProcessWindow(FileState& st, bool last);
  bool ProcessLongLine(FileState& st);
  // The long line by the text's first units (see MatcherLimits::probeUnits): the places
  // begun earlier go on being compared, and those found that begin before `cut` are
  // compared as far as the window goes. False when the sink refuses a hit.
  bool ProbeLongLine(FileState& st, std::size_t cut);
  // The open places of a long line compared on with the window's first `settled` folded
  // units `hay`; those the text ends in are reported.
  bool ContinueOpen(FileState& st, const char16_t* hay, std::size_t settled);
  // The window's first `units`, folded when the comparing folds; their count in n.
  const char16_t* Haystack(std::size_t units, std::size_t& n);
  // The folded units of the window's first `units` (which end at no joined pair).
  std::size_t FoldedBefore(std::size_t units) const;
  // The window's sizes, for one that holds `held` units of a line besides the blocks.
  void SizeWindow(std::size_t held);
  void Carry(FileState& st, std::size_t from);
  // Makes room for `units` decoded units; the window grows only as far as a line needs.
  void Reserve(std::size_t units);

  const codepage::DecodeTable& codePage_;
  bool matchesNothing_ = false;
  bool skipBinary_ = false;
  bool wholeWord_ = false;  // a hit that continues a word is none
  const FoldTable* fold_ = nullptr;  // null when the units are compared as they are
  std::shared_ptr<Plans> plans_;
  std::size_t needleUnits_ = 0;             // the folded search text's units (its needle's)
  const NeedleFinder* finder_ = nullptr;    // the plans', once this copy is Ready
  const NeedleFinder* probe_ = nullptr;     // the text's first units, for long lines; or null
  const RawPlan* raw_ = nullptr;            // null when the raw bytes are never searched
  const RegexMatcher* regex_ = nullptr;     // the plans', when the text is a regular expression
  std::uint64_t limited_ = 0;               // lines left by the regular expression since the scan began
  bool ready_ = false;
  bool testLeadLineEnds_ = false;           // MatcherLimits::rawCheckLeadLineEnds
  std::size_t blockBytes_;
  std::size_t sampleBytes_;
  std::size_t lineTextUnits_;
  std::size_t windowUnits_;
  std::size_t carryMax_;
  std::size_t unitCap_;
  std::size_t rawCap_;
  std::size_t rawLineMax_;
  bool checkLeadLineEnds_ = false;  // a CR or LF after a lead byte may be no line end
  // The buffers one scanning thread reuses from file to file, never cleared: a copy of
  // the matcher starts with empty ones of its own.
  struct Scratch {
    Scratch() = default;
    Scratch(const Scratch&) {}
    Scratch& operator=(const Scratch&) = delete;
    std::unique_ptr<unsigned char[]> bytes;  // the file's bytes
    std::size_t bytesCap = 0;
    std::vector<std::size_t> candidates;
    std::vector<char16_t> units;
    std::vector<char16_t> folded;
    std::vector<std::size_t> joins;  // where the folding joined two units into one
    RegexMatcher::ScratchPtr regex;  // made at this copy's first regular expression match
    std::vector<RegexMatcher::Match> matches;
  };
  Scratch scratch_;
};

}  // namespace pd::search::engine
