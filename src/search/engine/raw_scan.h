#pragma once
// Scanning primitives over a file's raw bytes, for files whose text is UTF-8 or a code
// page that keeps ASCII (see DecodeTable::KeepsAscii): a byte-string filter that finds
// candidate places for a hit, line-end counts, and the checks that make searching the
// bytes give what searching the decoded text gives. The vector kernels use AVX2 when the
// processor has it, else SSE2.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/codepage_table.h"
#include "common/text.h"

namespace pd::search::engine {

inline bool IsLineEndByte(unsigned char b) { return b == '\r' || b == '\n'; }

// Line ends in [p, e), counted as CountLineEnds counts them in decoded text.
std::uint64_t CountLineEndBytes(const unsigned char* p, const unsigned char* e);
// First CR or LF in [p, e), or e.
const unsigned char* FindLineEndByte(const unsigned char* p, const unsigned char* e);
// First byte of 0x80 or above in [p, e), or e.
const unsigned char* FindNonAscii(const unsigned char* p, const unsigned char* e);
// First byte of 0x80 or above, or ESC, in [p, e), or e.
const unsigned char* FindNonAsciiOrEscape(const unsigned char* p, const unsigned char* e);
// First byte of 0x80 or above, ESC or NUL in [p, e), or e.
const unsigned char* FindNonAsciiNulOrEscape(const unsigned char* p, const unsigned char* e);

// Finds every place where a byte string occurs; with `fold`, ASCII letters of the string
// match either case (or, with a mask, the bits it gives may be anything). Candidates are
// found by two of its bytes (the two rarest by a rough rank) and then compared in full.
// Copies share their bytes: the same filter serves every encoding whose form of the text
// is the same bytes.
class RawFilter {
 public:
  RawFilter(std::string bytes, bool fold);
  // Matches where every byte b of the string has (b | mask) equal to its byte | mask: the
  // bits of the mask may be anything (a mask as long as the bytes).
  RawFilter(std::string bytes, std::string mask);
  // Appends every start position p with p + size() <= n, ascending. With nulOrEscape,
  // also tells whether hay[0, n) holds a NUL or an ESC, on the way.
  void Collect(const unsigned char* hay, std::size_t n, std::size_t base,
               std::vector<std::size_t>& out, bool* nulOrEscape = nullptr) const;
  std::size_t size() const { return bytes_->want.size(); }
  bool Matches(const unsigned char* at) const;

 private:
  struct Bytes {
    std::string want;  // with the mask's bits set (letters lower-cased when folding)
    std::string mask;  // the bits that may be anything (0x20 on letters when folding);
                       // empty when none may
  };
  std::shared_ptr<const Bytes> bytes_;
  std::size_t i1_ = 0, i2_ = 0;
};

// The first CR or LF byte in [from, to) that may end no line in code page `table` (it
// comes after a byte that acts as a lead byte and takes it), or `to`; `from` is a line
// start. Every CR or LF byte before it ends a line.
std::size_t FindDoubtfulLineEnd(const codepage::DecodeTable& table, const unsigned char* b,
                                std::size_t from, std::size_t to);

// The byte strings of code page `table` (single bytes, lead and trail pairs, and the three
// bytes of the longer characters) whose decoding holds `unit`. A lead byte that gives the
// unit with many trails is given as the lead alone. False when there are more than `most`.
bool CodePageForms(const codepage::DecodeTable& table, char16_t unit, std::size_t most,
                   std::vector<std::string>& forms);
// The same for several units at once, by one pass over the code page's byte strings.
struct UnitForms {
  std::vector<std::string> forms;
  bool ok = true;  // no more than `most`
};
std::vector<UnitForms> CodePageFormsOfEach(const codepage::DecodeTable& table,
                                           const std::vector<char16_t>& units, std::size_t most);

// UTF-8 of a text without surrogates and U+FFFD (false otherwise: such a text can match
// malformed bytes, so no byte string stands for it).
bool PlainUtf8(TextView text, std::string& out);

}  // namespace pd::search::engine
