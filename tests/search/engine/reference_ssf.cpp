#include "search/engine/reference_ssf.h"

#include <string>

#include "common/codepage.h"
#include "search/engine/case_table.h"
#include "search/results/result_entry.h"

namespace pd::search::engine::test {

using results::ResultEntry;

namespace {

Text Upper(TextView t) {
  Text out;
  for (char16_t c : t) out.push_back(SystemUpperTable().upper[c]);
  return out;
}

// One code point from p: its value and length, or length 0 when no valid sequence
// starts at p (length -1: the bytes end inside a sequence).
struct CodePoint {
  char32_t value;
  int length;
};
CodePoint ReadCodePoint(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  if (c < 0x80) return {c, 1};
  int n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0) return {0, 0};
  char32_t v = c & (0xFF >> (n + 1));
  for (int k = 1; k < n; ++k) {
    if (i + k >= s.size()) {
      // Incomplete: would a continuation make it valid? Check what is there so far.
      return {0, -1};
    }
    if ((b(k) & 0xC0) != 0x80) return {0, 0};
    v = (v << 6) | (b(k) & 0x3F);
  }
  static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < minimum[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return {0, 0};
  return {v, n};
}

// Whether an incomplete sequence at the end could still become valid.
bool CouldComplete(std::string_view s, std::size_t i) {
  for (int extra = 0x80; extra <= 0xBF; ++extra) {
    std::string t(s.substr(i));
    while (true) {
      t.push_back(static_cast<char>(extra));
      CodePoint cp = ReadCodePoint(t, 0);
      if (cp.length > 0) return true;
      if (cp.length == 0) break;
    }
  }
  return false;
}

Text DecodeUtf8Plain(std::string_view s) {
  Text out;
  for (std::size_t i = 0; i < s.size();) {
    CodePoint cp = ReadCodePoint(s, i);
    if (cp.length <= 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (cp.value >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp.value - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp.value - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp.value));
    }
    i += static_cast<std::size_t>(cp.length);
  }
  return out;
}

bool SampleIsUtf8(std::string_view sample) {
  bool complete = false;
  for (std::size_t i = 0; i < sample.size();) {
    CodePoint cp = ReadCodePoint(sample, i);
    if (cp.length == 0) return false;
    if (cp.length < 0) {
      // Cut by the end of the sample (or of the file): no evidence either way.
      if (!CouldComplete(sample, i)) return false;
      break;
    }
    if (cp.length > 1) complete = true;
    i += static_cast<std::size_t>(cp.length);
  }
  return complete;
}

}  // namespace

std::vector<Text> ReferenceSsf(TextView path, TextView fileText, TextView searchText,
                               int caseMode, std::size_t lineTextUnits) {
  std::vector<Text> entries;
  if (caseMode != 0 && caseMode != 1) return entries;
  std::vector<Text> lines;
  Text line;
  bool open = false;
  for (std::size_t i = 0; i < fileText.size(); ++i) {
    char16_t c = fileText[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < fileText.size() && fileText[i + 1] == u'\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  if (open) lines.push_back(line);
  Text wanted = caseMode == 0 ? Upper(searchText) : Text(searchText);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Text& l = lines[n];
    for (std::size_t j = 1; j <= l.size(); ++j) {
      Text part = l.substr(j - 1, searchText.size());
      if (caseMode == 0) part = Upper(part);
      if (part == wanted)
        entries.push_back(ResultEntry(path, n + 1, j, TextView(l).substr(0, lineTextUnits)));
    }
  }
  return entries;
}

Text ReferenceDecode(std::string_view bytes, std::size_t sampleBytes) {
  auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
  if (starts("\xEF\xBB\xBF")) return DecodeUtf8Plain(bytes.substr(3));
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    bool le = bytes[0] == '\xFF';
    Text out;
    std::size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
      unsigned a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      out.push_back(static_cast<char16_t>(le ? a | (b << 8) : (a << 8) | b));
    }
    if (i < bytes.size()) out.push_back(0xFFFD);
    return out;
  }
  std::size_t q = 0;
  while (q < bytes.size() && static_cast<unsigned char>(bytes[q]) < 0x80) ++q;
  if (q == bytes.size()) return DecodeUtf8Plain(bytes);  // ASCII reads the same either way
  std::string_view sample = bytes.substr(q, sampleBytes);
  if (SampleIsUtf8(sample)) return DecodeUtf8Plain(bytes);
  return codepage::Decode(bytes);
}

}  // namespace pd::search::engine::test
