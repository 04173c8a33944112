/*
 * Searches raw bytes without decoding whole lines: counts and finds line ends, finds the first
 * byte that is not plain ASCII, finds where a needle's bytes occur, and works out the bytes a
 * UTF-16 unit can have in a code page or in UTF-8. The scans take whole 16- or 32-byte steps as
 * ActiveSimdLevel allows, and a scalar loop goes on from where they stopped or does all the work
 * at kScalar, so both must agree on every byte. A RawFilter prepares its needle, fold masks and
 * two probe places when it is built; Collect then picks candidates by the probes and confirms them
 * with Matches. The code-page part decodes short byte strings through the table, to tell real line
 * ends from the second byte of a character and to list forms.
 */
#include "search/engine/raw_scan.h"

#include <algorithm>
#include <tuple>

#include "common/codepage_table.h"
#include "common/simd_level.h"
#include "search/engine/case_table.h"
#include "search/engine/commonness.h"

#if defined(PD_SIMD_X86)
#include <immintrin.h>
#endif

namespace pd::search::engine {

namespace {

#if defined(PD_SIMD_X86)
// Counts of LF, CR and CR LF in 16-byte steps; gives the bytes done.
std::size_t CountEndsSse2(const unsigned char* p, std::size_t n, std::uint64_t& lf,
                          std::uint64_t& cr, std::uint64_t& crlf) {
  const __m128i vcr = _mm_set1_epi8('\r'), vlf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  std::size_t i = 0;
  // A step needs 17 bytes, since the second load reads p[i+1] to p[i+16] to see whether an LF
  // follows each CR. With n = 40, steps start at 0 and 16, and the 8 bytes from 32 on are left to
  // the caller. A pair across two steps is counted once, by the step that holds its CR.
  while (i + 17 <= n) {
    __m128i aLf = zero, aCr = zero, aPair = zero;
    // Each byte counter grows by at most 1 a step, so 255 steps are the most it can take before it
    // would wrap; the counters are then added to the totals and started again from zero.
    for (int k = 0; k < 255 && i + 17 <= n; ++k, i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
      __m128i isCr = _mm_cmpeq_epi8(v, vcr);
      // A matching byte compares as 0xFF, which is -1, so subtracting the comparison adds 1 to
      // that byte's counter.
      aLf = _mm_sub_epi8(aLf, _mm_cmpeq_epi8(v, vlf));
      aCr = _mm_sub_epi8(aCr, isCr);
      aPair = _mm_sub_epi8(aPair, _mm_and_si128(isCr, _mm_cmpeq_epi8(w, vlf)));
    }
    auto sum = [&](__m128i a) {
      // Sums the counters of each 8-byte half into its own 64-bit lane. A half is at most 8 * 255
      // = 2040, so the low 32 bits of each lane hold it whole.
      __m128i s = _mm_sad_epu8(a, zero);
      return static_cast<std::uint64_t>(_mm_cvtsi128_si32(s)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
    };
    lf += sum(aLf);
    cr += sum(aCr);
    crlf += sum(aPair);
  }
  return i;
}

// Same result as the SSE2 count, but it adds up the bits of comparison masks, so no byte counter
// can wrap and no inner loop is needed. Only this function is built for AVX2 and popcnt, so it may
// be called only when the active level is kAvx2. A step needs 33 bytes, for the same look one byte
// ahead.
__attribute__((target("avx2,popcnt"))) std::size_t CountEndsAvx2(const unsigned char* p,
                                                                 std::size_t n, std::uint64_t& lf,
                                                                 std::uint64_t& cr,
                                                                 std::uint64_t& crlf) {
  const __m256i vcr = _mm256_set1_epi8('\r'), vlf = _mm256_set1_epi8('\n');
  std::size_t i = 0;
  std::uint64_t a = 0, b = 0, c = 0;
  while (i + 33 <= n) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 1));
    __m256i isCr = _mm256_cmpeq_epi8(v, vcr);
    unsigned mCr = static_cast<unsigned>(_mm256_movemask_epi8(isCr));
    a += static_cast<unsigned>(__builtin_popcount(
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, vlf)))));
    // Without a CR in the step there can be no CR LF either, so text that ends its lines with LF
    // alone skips both counts.
    if (mCr) {
      b += static_cast<unsigned>(__builtin_popcount(mCr));
      c += static_cast<unsigned>(__builtin_popcount(static_cast<unsigned>(
          _mm256_movemask_epi8(_mm256_and_si256(isCr, _mm256_cmpeq_epi8(w, vlf))))));
    }
    i += 32;
  }
  lf += a;
  cr += b;
  crlf += c;
  return i;
}

// The probe of a filter: the places of its two probe bytes, their values and their fold
// masks (a candidate has both bytes, ORed with the masks, equal to the values).
struct Probe {
  // For a folded 'k' the value is 0x6B and the mask 0x20: 'K' (0x4B) ORed with 0x20 gives 0x6B and
  // 'k' stays 0x6B. A mask of 0 asks for the exact byte.
  std::size_t i1, i2;
  unsigned char c1, c2, m1, m2;
};

// The vector kernels put the positions whose probe bytes match into a batch, with no
// call in their loop (so its constants stay in registers); the full comparisons follow,
// over the batch. A batch takes a few steps' worth at least.
constexpr std::size_t kBatch = 256;

// Puts the position of every bit of `mask` (one a byte from position `at`) into the batch.
inline void TakeCandidates(unsigned mask, std::size_t at, std::size_t* batch, std::size_t& n) {
  while (mask) {
    batch[n++] = at + static_cast<std::size_t>(__builtin_ctz(mask));
    // Clears the lowest set bit, so positions come out in ascending order: mask 0b10100 at
    // position 32 gives 34, then 36.
    mask &= mask - 1;
  }
}

// From position i on, while a whole step fits before `last`, the candidates of 16
// positions at a time into batch[count...]; stops early when the batch may not take
// another step's. Gives the position it stopped at.
// With kWatch, `seen` gathers which of the bytes loaded at the first probe place are NUL
// or ESC.
template <bool kWatch>
std::size_t ProbeSse2(const unsigned char* hay, std::size_t i, std::size_t last, const Probe& pr,
                      std::size_t* batch, std::size_t& count, unsigned& seen) {
  const __m128i v1 = _mm_set1_epi8(static_cast<char>(pr.c1)),
                v2 = _mm_set1_epi8(static_cast<char>(pr.c2));
  const __m128i k1 = _mm_set1_epi8(static_cast<char>(pr.m1)),
                k2 = _mm_set1_epi8(static_cast<char>(pr.m2));
  const unsigned char* a1 = hay + pr.i1;
  const unsigned char* a2 = hay + pr.i2;
  std::size_t n = count;
  __m128i watched = _mm_setzero_si128();
  const __m128i esc = _mm_set1_epi8(0x1B), zero = _mm_setzero_si128();
  // The first condition keeps all 16 start positions at or below `last`, so with probe places
  // inside the needle neither load goes past the end of the hay. The second leaves room for 16
  // more entries, the most one step can add, as TakeCandidates checks no bound itself.
  while (i + 16 <= last + 1 && n <= kBatch - 16) {
    // The bytes are watched before the fold mask is ORed in: with 0x20 added, NUL would look like
    // a space and ESC (0x1B) like 0x3B.
    __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a1 + i));
    if constexpr (kWatch)
      watched = _mm_or_si128(watched, _mm_or_si128(_mm_cmpeq_epi8(raw, zero), _mm_cmpeq_epi8(raw, esc)));
    __m128i a = _mm_or_si128(raw, k1);
    __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a2 + i)), k2);
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, v1), _mm_cmpeq_epi8(b, v2))));
    TakeCandidates(mask, i, batch, n);
    i += 16;
  }
  // ORed into `seen` rather than assigned, because Collect calls the probe once a batch and must
  // keep what earlier batches found. Only zero or not zero matters, not which bit is set.
  if constexpr (kWatch) seen |= static_cast<unsigned>(_mm_movemask_epi8(watched));
  count = n;
  return i;
}

// The 32-byte twin of ProbeSse2, with the same contract: it stops when fewer than 32 start
// positions are left or when more than 224 entries are in the batch. A change to one has to be
// made in the other, and it may run only at level kAvx2.
template <bool kWatch>
__attribute__((target("avx2"))) std::size_t ProbeAvx2(const unsigned char* hay, std::size_t i,
                                                      std::size_t last, const Probe& pr,
                                                      std::size_t* batch, std::size_t& count,
                                                      unsigned& seen) {
  const __m256i v1 = _mm256_set1_epi8(static_cast<char>(pr.c1));
  const __m256i v2 = _mm256_set1_epi8(static_cast<char>(pr.c2));
  const __m256i k1 = _mm256_set1_epi8(static_cast<char>(pr.m1));
  const __m256i k2 = _mm256_set1_epi8(static_cast<char>(pr.m2));
  const unsigned char* a1 = hay + pr.i1;
  const unsigned char* a2 = hay + pr.i2;
  std::size_t n = count;
  __m256i watched = _mm256_setzero_si256();
  const __m256i esc = _mm256_set1_epi8(0x1B), zero = _mm256_setzero_si256();
  while (i + 32 <= last + 1 && n <= kBatch - 32) {
    __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a1 + i));
    if constexpr (kWatch)
      watched = _mm256_or_si256(
          watched, _mm256_or_si256(_mm256_cmpeq_epi8(raw, zero), _mm256_cmpeq_epi8(raw, esc)));
    __m256i a = _mm256_or_si256(raw, k1);
    __m256i b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a2 + i)), k2);
    unsigned mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, v1), _mm256_cmpeq_epi8(b, v2))));
    TakeCandidates(mask, i, batch, n);
    i += 32;
  }
  if constexpr (kWatch) seen |= static_cast<unsigned>(_mm256_movemask_epi8(watched));
  count = n;
  return i;
}
#endif

bool IsAsciiLetter(unsigned char b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

// Decodes bytes through a code-page table.
Text DecodeCp(const codepage::DecodeTable& table, std::initializer_list<unsigned char> bytes,
              bool last, std::size_t* read = nullptr) {
  // Takes at most 4 bytes. `last` tells the table that no byte follows, so a lead byte at the end
  // is settled instead of waited on; `read` gives how many bytes were used, where 0 means that the
  // bytes only begin a character.
  unsigned char in[4];
  std::size_t n = 0;
  for (unsigned char b : bytes) in[n++] = b;
  char16_t out[16];
  auto r = table.Decode(in, n, last, out);
  if (read) *read = r.read;
  return Text(out, r.written);
}

}  // namespace

// Counts CR LF as one line end: "a\r\nb\rc\n" has 2 LF, 2 CR and 1 pair, giving 3. A CR that is
// the last byte of the range counts by itself, so two ranges cut between a CR and its LF would
// count that line end twice.
std::uint64_t CountLineEndBytes(const unsigned char* p, const unsigned char* e) {
  std::uint64_t lf = 0, cr = 0, crlf = 0;
  std::size_t n = static_cast<std::size_t>(e - p), i = 0;
#if defined(PD_SIMD_X86)
  switch (ActiveSimdLevel()) {
    case SimdLevel::kAvx2: i = CountEndsAvx2(p, n, lf, cr, crlf); break;
    case SimdLevel::kSse2: i = CountEndsSse2(p, n, lf, cr, crlf); break;
    case SimdLevel::kScalar: break;
  }
#endif
  // Goes on at the first byte the vector steps did not count. If the byte before it was a CR, that
  // step has already looked at p[i] for the pair, so only the LF itself is added here.
  for (; i < n; ++i) {
    if (p[i] == '\n') {
      ++lf;
    } else if (p[i] == '\r') {
      ++cr;
      if (i + 1 < n && p[i + 1] == '\n') ++crlf;
    }
  }
  return lf + cr - crlf;
}

const unsigned char* FindLineEndByte(const unsigned char* p, const unsigned char* e) {
#if defined(PD_SIMD_X86)
  // Gives the first CR or LF, or e when there is none; for CR LF that is the CR, and stepping over
  // the LF is left to the caller.
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const bool vectors = ActiveSimdLevel() != SimdLevel::kScalar;
  while (vectors && e - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    // Bit k of the mask belongs to byte p[k], so the lowest set bit is the earliest line end.
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < e && !IsLineEndByte(*p)) ++p;
  return p;
}

namespace {
// The first byte of 0x80 or above, or (with kEscape) ESC, or (with kNul) NUL, in [p, e),
// or e.
template <bool kEscape, bool kNul>
const unsigned char* FindNonAsciiOr(const unsigned char* p, const unsigned char* e) {
#if defined(PD_SIMD_X86)
  const __m128i esc = _mm_set1_epi8(0x1B), zero = _mm_setzero_si128();
  const bool vectors = ActiveSimdLevel() != SimdLevel::kScalar;
  while (vectors && e - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Starting from the bytes themselves does the test for 0x80 and above, since movemask takes
    // the top bit of each byte. The comparisons for ESC and NUL give 0xFF, which sets that same
    // bit.
    __m128i odd = v;
    if constexpr (kEscape) odd = _mm_or_si128(odd, _mm_cmpeq_epi8(v, esc));
    if constexpr (kNul) odd = _mm_or_si128(odd, _mm_cmpeq_epi8(v, zero));
    int mask = _mm_movemask_epi8(odd);
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < e && *p < 0x80 && (!kEscape || *p != 0x1B) && (!kNul || *p != 0)) ++p;
  return p;
}
}  // namespace

const unsigned char* FindNonAscii(const unsigned char* p, const unsigned char* e) {
  return FindNonAsciiOr<false, false>(p, e);
}

const unsigned char* FindNonAsciiOrEscape(const unsigned char* p, const unsigned char* e) {
  return FindNonAsciiOr<true, false>(p, e);
}

const unsigned char* FindNonAsciiNulOrEscape(const unsigned char* p, const unsigned char* e) {
  return FindNonAsciiOr<true, true>(p, e);
}

// Without `fold` the mask stays empty, which Matches and Collect read as an exact comparison. With
// it, letters are stored in lower case, and since `want` refers to the stored needle, the probe
// places are chosen from the folded bytes.
RawFilter::RawFilter(std::string bytes, bool fold) {
  auto made = std::make_shared<Bytes>();
  made->want = std::move(bytes);
  const std::string& want = made->want;
  if (fold) {
    made->mask.assign(want.size(), '\0');
    for (std::size_t i = 0; i < want.size(); ++i) {
      auto b = static_cast<unsigned char>(want[i]);
      // Only letters get the mask. If '[' (0x5B) had it too, it would be taken for '{' (0x7B).
      if (IsAsciiLetter(b)) {
        made->want[i] = static_cast<char>(b | 0x20);
        made->mask[i] = 0x20;
      }
    }
  }
  bytes_ = made;
  // An empty needle has no byte to probe; Collect returns early for it, before it reads a probe
  // place.
  if (want.empty()) return;
  std::tie(i1_, i2_) = ProbePlaces(want.size(), [&](std::size_t i) {
    return ByteCommonness(static_cast<unsigned char>(want[i]));
  });
}

RawFilter::RawFilter(std::string bytes, std::string mask) {
  auto made = std::make_shared<Bytes>();
  // The wanted bytes must carry the mask's bits, since a hay byte has them set before it is
  // compared. With mask 0x20 a wanted 0x41 could never be equal; stored as 0x61 it matches both
  // 0x41 and 0x61.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] | mask[i]);
  made->want = std::move(bytes);
  made->mask = std::move(mask);
  made->mask.resize(made->want.size(), '\0');
  const std::string& want = made->want;
  bytes_ = made;
  if (want.empty()) return;
  std::tie(i1_, i2_) = ProbePlaces(want.size(), [&](std::size_t i) {
    return ByteCommonness(static_cast<unsigned char>(want[i]));
  });
}

// Reads as many bytes at `at` as the needle has, with no check of its own, so the caller must
// offer only positions where the whole needle fits.
bool RawFilter::Matches(const unsigned char* at) const {
  const std::string& want = bytes_->want;
  const std::string& mask = bytes_->mask;
  // The cast matters where char is signed: a wanted byte such as 0xE3 would otherwise be negative
  // and never equal the unsigned hay byte.
  if (mask.empty()) return std::equal(want.begin(), want.end(), at, [](char w, unsigned char a) {
    return static_cast<unsigned char>(w) == a;
  });
  for (std::size_t k = 0; k < want.size(); ++k)
    if ((at[k] | static_cast<unsigned char>(mask[k])) != static_cast<unsigned char>(want[k]))
      return false;
  return true;
}

namespace {
bool HasNulOrEscape(const unsigned char* p, const unsigned char* e) {
  for (; p < e; ++p)
    if (*p == 0 || *p == 0x1B) return true;
  return false;
}
}  // namespace

// Appends `base` plus the start of each match to `out`, in ascending order and without clearing
// what is there. Matches may overlap: "aa" in "aaa" gives 0 and 1.
void RawFilter::Collect(const unsigned char* hay, std::size_t n, std::size_t base,
                        std::vector<std::size_t>& out, bool* nulOrEscape) const {
  const std::string& want = bytes_->want;
  const std::string& mask = bytes_->mask;
  const std::size_t m = want.size();
  // Also keeps n - m below from wrapping round. On this return neither `out` nor *nulOrEscape is
  // written.
  if (m == 0 || n < m) return;
  const std::size_t last = n - m;
  const auto c1 = static_cast<unsigned char>(want[i1_]), c2 = static_cast<unsigned char>(want[i2_]);
  const unsigned char m1 = mask.empty() ? 0 : static_cast<unsigned char>(mask[i1_]);
  const unsigned char m2 = mask.empty() ? 0 : static_cast<unsigned char>(mask[i2_]);
  std::size_t i = 0;
  // The vector steps see only the bytes loaded at the first probe place. With n = 100, a needle of
  // 10 bytes, i1_ = 3 and AVX2, they stop at i = 64 and have watched bytes 3 to 66, so bytes 0 to
  // 2 and 67 to 99 are looked at afterwards.
  unsigned seen = 0;
#if defined(PD_SIMD_X86)
  const Probe probe{i1_, i2_, c1, c2, m1, m2};
  const SimdLevel level = ActiveSimdLevel();
  std::size_t batch[kBatch];
  // Each round fills one batch and confirms it before the next begins, and `i` carries the place
  // to go on from, so `batch` never needs to hold more than kBatch positions however common the
  // probe bytes are.
  for (bool more = level != SimdLevel::kScalar; more;) {
    std::size_t count = 0;
    if (level == SimdLevel::kAvx2)
      i = nulOrEscape ? ProbeAvx2<true>(hay, i, last, probe, batch, count, seen)
                      : ProbeAvx2<false>(hay, i, last, probe, batch, count, seen);
    else
      i = nulOrEscape ? ProbeSse2<true>(hay, i, last, probe, batch, count, seen)
                      : ProbeSse2<false>(hay, i, last, probe, batch, count, seen);
    for (std::size_t k = 0; k < count; ++k)
      if (Matches(hay + batch[k])) out.push_back(base + batch[k]);
    // A batch that was not filled up ended with the vector steps.
    more = count > kBatch - (level == SimdLevel::kAvx2 ? 32 : 16);
  }
#endif
  // The vector steps looked at hay[i1_, i1_ + i) for NUL and ESC; the rest is looked at here.
  if (nulOrEscape)
    *nulOrEscape = seen || HasNulOrEscape(hay, hay + std::min(n, i1_)) ||
                   HasNulOrEscape(hay + std::min(n, i1_ + i), hay + n);
  // Takes the start positions left over, fewer than one vector step, or all of them at kScalar.
  // The probe test comes first here too, so Matches runs only on candidates.
  for (; i <= last; ++i)
    if ((hay[i + i1_] | m1) == c1 && (hay[i + i2_] | m2) == c2 && Matches(hay + i))
      out.push_back(base + i);
}

namespace {
// Whether the CR or LF byte at i, after a lead byte, still ends a line: the characters are
// decoded from the last byte before it that is no lead (a character ends there) or from
// `from` (a line start).
bool LineEndHolds(const codepage::DecodeTable& table, const unsigned char* b, std::size_t from,
                  std::size_t i) {
  // Walks back over the lead bytes just before i, at most 64 of them. A byte that is no lead can
  // only end a character, so decoding from behind it is in step with the text.
  std::size_t s = i;
  while (s > from && i - s < 64 && table.IsLead(b[s - 1])) --s;
  if (s > from && table.IsLead(b[s - 1])) return false;  // a long run of lead bytes
  // Room for two units for each of the at most 64 bytes decoded.
  char16_t out[2 * 64 + 8];
  // The decoder is told that more bytes follow, so a lead byte left without its partner stays
  // unread. If two lead bytes make one character, a run of two is read whole and the line end
  // stands; in a run of three the last one stays open.
  auto r = table.Decode(b + s, i - s, false, out);
  if (r.read == i - s) return true;  // the CR or LF starts a character
  // The open lead byte is decoded together with the CR or LF. If the text still ends in that CR or
  // LF, the lead byte did not take it as its second byte, and it ends the line after all.
  Text pair = DecodeCp(table, {b[i - 1], b[i]}, true);
  return !pair.empty() && pair.back() == b[i];
}
}  // namespace

std::size_t FindDoubtfulLineEnd(const codepage::DecodeTable& table, const unsigned char* b,
                                std::size_t from, std::size_t to) {
  // Starts at 1 at the earliest because each test reads the byte before. A CR or LF at `from`
  // itself always holds: LineEndHolds then has no bytes to decode and finds them all read.
  std::size_t i = std::max<std::size_t>(from, 1);
#if defined(PD_SIMD_X86)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const bool vectors = ActiveSimdLevel() != SimdLevel::kScalar;
  while (vectors && i + 16 <= to) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - 1));
    // Keeps the CR and LF bytes whose preceding byte is 0x80 or above, by that byte's top bit.
    // This sorts out line ends after ASCII cheaply; the table is asked only about the rest.
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))) &
        _mm_movemask_epi8(w));
    while (mask) {
      std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
      if (table.IsLead(b[k - 1]) && !LineEndHolds(table, b, from, k)) return k;
    }
    i += 16;
  }
#endif
  for (; i < to; ++i)
    if (IsLineEndByte(b[i]) && table.IsLead(b[i - 1]) && !LineEndHolds(table, b, from, i)) return i;
  return to;
}

std::vector<UnitForms> CodePageFormsOfEach(const codepage::DecodeTable& table,
                                           const std::vector<char16_t>& units, std::size_t most) {
  std::vector<UnitForms> all(units.size());
  if (units.empty()) return all;
  // Each byte string is decoded once for all the units: which of them its text holds.
  std::vector<int> index(0x10000, -1);
  // Maps a unit to its place in `units`, -1 for those not asked about. The units should differ: of
  // a repeated one, only the last place would receive forms.
  for (std::size_t k = 0; k < units.size(); ++k) index[units[k]] = static_cast<int>(k);
  std::vector<std::size_t> held;
  // The result is one shared list, valid until the next call; a unit that occurs twice in the text
  // is listed once.
  auto holding = [&](const Text& t) -> const std::vector<std::size_t>& {
    held.clear();
    for (char16_t u : t)
      if (int k = index[u]; k >= 0 && std::find(held.begin(), held.end(), k) == held.end())
        held.push_back(static_cast<std::size_t>(k));
    return held;
  };
  std::vector<std::vector<std::string>> pairs(units.size());  // and three-byte forms
  // Both are kept for one lead byte at a time. `byItself` marks units the byte gives when nothing
  // follows; `alone` marks units that came out while part of the bytes tried was left unread.
  // Either way the lead byte alone becomes the form, and longer forms starting with it would add
  // nothing.
  std::vector<char> byItself(units.size()), alone(units.size());
  for (int b = 0x80; b < 256; ++b) {
    auto lead = static_cast<unsigned char>(b);
    // A single byte, or a lead byte that gives the unit even at the end of the file.
    std::fill(byItself.begin(), byItself.end(), 0);
    for (std::size_t k : holding(DecodeCp(table, {lead}, true))) {
      byItself[k] = 1;
      all[k].forms.push_back(std::string(1, static_cast<char>(lead)));
    }
    if (table.IsLead(lead)) {
      for (auto& p : pairs) p.clear();
      std::fill(alone.begin(), alone.end(), 0);
      auto take = [&](std::size_t used, std::size_t length, const Text& text, std::string form) {
        for (std::size_t k : holding(text)) {
          if (byItself[k]) continue;
          // Fewer bytes used than given means that the unit did not need the last one, so the
          // whole string is no form of it.
          if (used < length) alone[k] = 1;
          else if (!alone[k]) pairs[k].push_back(form);
        }
      };
      for (int t = 0; t < 256; ++t) {
        auto trail = static_cast<unsigned char>(t);
        std::size_t used = 0;
        Text two = DecodeCp(table, {lead, trail}, false, &used);
        // Nothing used means that the table waits for more, so each third byte is tried.
        if (used == 0) {
          // The pair begins a longer character.
          for (int u = 0; u < 256; ++u) {
            auto third = static_cast<unsigned char>(u);
            Text three = DecodeCp(table, {lead, trail, third}, false, &used);
            take(used, 3, three,
                 std::string{static_cast<char>(lead), static_cast<char>(trail),
                             static_cast<char>(third)});
          }
          continue;
        }
        take(used, 2, two, std::string{static_cast<char>(lead), static_cast<char>(trail)});
      }
      for (std::size_t k = 0; k < units.size(); ++k) {
        if (byItself[k]) continue;
        // More than four longer forms under one lead byte are replaced by that byte: five pairs
        // become one form, which is found wherever any of them is. This keeps the list short but
        // makes the form less exact.
        if (alone[k] || pairs[k].size() > 4)
          all[k].forms.push_back(std::string(1, static_cast<char>(lead)));
        else
          all[k].forms.insert(all[k].forms.end(), pairs[k].begin(), pairs[k].end());
      }
    }
    // Forms only grow from one lead byte to the next, so a unit once over `most` stays over it.
    // Its forms are still collected, but `ok` tells that there are too many.
    for (UnitForms& f : all)
      if (f.forms.size() > most) f.ok = false;
  }
  return all;
}

bool CodePageForms(const codepage::DecodeTable& table, char16_t unit, std::size_t most,
                   std::vector<std::string>& forms) {
  // The result has one entry for the one unit asked about, so front() is there. `forms` is
  // replaced even when false is returned.
  UnitForms one = std::move(CodePageFormsOfEach(table, {unit}, most).front());
  forms = std::move(one.forms);
  return one.ok;
}

bool PlainUtf8(TextView text, std::string& out) {
  out.clear();
  for (char16_t u : text) {
    // Surrogates are refused because a character outside the basic plane takes four bytes made
    // from both halves, not three from each. U+FFFD is refused because decoders put it in place of
    // bytes they can't read, so its own three bytes need not be those in the file. On false, `out`
    // holds what came before.
    if ((u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFD) return false;
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      // U+3042 gives 0xE0 | 3, 0x80 | 1 and 0x80 | 2, that is E3 81 82.
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return true;
}

}  // namespace pd::search::engine
