#include "search/results/preview_lines.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/codepage_table.h"
#include "common/strings.h"
#include "search/engine/file_decoder.h"
#include "search/engine/hit_batch.h"
#include "search/engine/text_scan.h"

namespace pd::search::results {

namespace {

using engine::Encoding;

bool IsUtf16(Encoding e) { return e == Encoding::Utf16Le || e == Encoding::Utf16Be; }

// Reads [at, at + n) into out, as much as there is; false on a read error.
bool ReadRange(engine::ByteSource& file, std::uint64_t at, std::size_t n, std::string& out) {
  out.resize(n);
  std::size_t got = 0;
  if (file.ReadsAt()) {
    while (got < n) {
      long long r = file.ReadAt(at + got, out.data() + got, n - got);
      if (r < 0) return false;
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
  } else {
    if (!file.Seek(at)) return false;
    while (got < n) {
      long long r = file.Read(out.data() + got, n - got);
      if (r < 0) return false;
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
  }
  out.resize(got);
  return true;
}

std::size_t MarkLength(const std::string& head, Encoding e) {
  auto starts = [&](std::string_view mark) { return head.compare(0, mark.size(), mark) == 0; };
  if (e == Encoding::Utf8 && starts("\xEF\xBB\xBF")) return 3;
  if (e == Encoding::Utf16Le && starts("\xFF\xFE")) return 2;
  if (e == Encoding::Utf16Be && starts("\xFE\xFF")) return 2;
  return 0;
}

// The bytes' view of line ends: a unit of `step` bytes (2 in UTF-16) at b[i].
struct Units {
  const unsigned char* b;
  std::size_t n;
  std::size_t step;
  bool le;
  unsigned At(std::size_t i) const {
    if (step == 1) return b[i];
    return le ? (b[i] | b[i + 1] << 8) : (b[i] << 8 | b[i + 1]);
  }
  // The start of the line after the line end at i, or npos when b[i] ends no line.
  std::size_t After(std::size_t i) const {
    const unsigned u = At(i);
    if (u == '\n') return i + step;
    if (u != '\r') return std::string::npos;
    return i + 2 * step <= n && At(i + step) == '\n' ? i + 2 * step : i + step;
  }
};

// The place of the last JIS escape in b[0, n), or npos.
std::size_t LastEscape(const unsigned char* b, std::size_t n) {
  for (std::size_t i = n; i-- > 0;)
    if (b[i] == engine::kEscape && engine::JisEscapeLength(b + i, n - i, true) > 0) return i;
  return std::string::npos;
}

// The escape that sets ISO-2022-JP's set at byte `at`: the last one before it.
std::string IsoSetAt(engine::ByteSource& file, std::uint64_t at, const std::string& window,
                     std::size_t inWindow) {
  const auto* b = reinterpret_cast<const unsigned char*>(window.data());
  std::size_t e = LastEscape(b, inWindow);
  if (e != std::string::npos)
    return window.substr(e, static_cast<std::size_t>(engine::JisEscapeLength(b + e, inWindow - e, true)));
  // Further back, block by block (an escape may straddle two blocks: they overlap).
  std::uint64_t end = at - inWindow;
  std::string block;
  for (std::uint64_t looked = 0; end > 0 && looked < kIsoLookBack;) {
    const std::uint64_t from = end > (64u << 10) ? end - (64u << 10) : 0;
    if (!ReadRange(file, from, static_cast<std::size_t>(end - from + 3), block)) break;
    const auto* q = reinterpret_cast<const unsigned char*>(block.data());
    const std::size_t n = std::min<std::size_t>(block.size(), static_cast<std::size_t>(end - from));
    if (std::size_t k = LastEscape(q, std::min(block.size(), n + 3)); k != std::string::npos && k < n)
      return block.substr(k, static_cast<std::size_t>(engine::JisEscapeLength(q + k, block.size() - k, true)));
    looked += end - from;
    end = from;
  }
  return {};
}

}  // namespace

Preview ReadPreview(engine::ByteSource& file, const PreviewRequest& rq) {
  Preview out;
  if (rq.lineByte == engine::HitBatch::kNoByte || rq.line == 0) {
    out.status = Preview::Status::NoPlace;
    return out;
  }
  const Encoding enc = rq.encoding;
  const std::size_t step = IsUtf16(enc) ? 2 : 1;
  const std::optional<std::uint64_t> size = file.Size();
  if (size && rq.lineByte >= *size && rq.lineByte > 0) {
    out.status = Preview::Status::Changed;
    return out;
  }
  std::string head;
  if (!ReadRange(file, 0, 3, head)) return out;
  const std::size_t mark = MarkLength(head, enc);
  out.marked = mark > 0;
  // The decoding scan counts a file's first line from its first byte, its mark included.
  const std::uint64_t lineByte = std::max<std::uint64_t>(rq.lineByte, mark);

  // UTF-16 units stand at even places from the file's start.
  std::uint64_t ws = lineByte > kBytesBefore ? lineByte - kBytesBefore : 0;
  ws -= ws % step;
  std::size_t after = kBytesAfter;
  const std::uint64_t hitBytes = (rq.column + rq.hitUnits) * 4 + (64u << 10);
  if (hitBytes > after) after = static_cast<std::size_t>(std::min<std::uint64_t>(hitBytes, kMostHitLineBytes));
  const std::size_t want = static_cast<std::size_t>(lineByte - ws) + after;
  std::string window;
  if (!ReadRange(file, ws, want, window)) return out;
  const bool toEnd = window.size() < want || (size && ws + window.size() >= *size);
  const auto* b = reinterpret_cast<const unsigned char*>(window.data());
  const std::size_t hitAt = static_cast<std::size_t>(lineByte - ws);
  if (hitAt >= window.size()) {
    out.status = Preview::Status::Changed;
    return out;
  }
  const Units units{b, window.size() - window.size() % step, step, enc == Encoding::Utf16Le};

  // The hit's line must still begin where it began.
  if (lineByte > mark && (hitAt < step || units.After(hitAt - step) == std::string::npos)) {
    // A CR LF before it reads as LF at hitAt - step, which After takes.
    out.status = Preview::Status::Changed;
    return out;
  }
  // The first whole line of the window, and the line ends between it and the hit's line.
  std::size_t first = ws == 0 ? mark : hitAt;
  if (ws > 0) {
    for (std::size_t i = 0; i + step <= hitAt; i += step) {
      const std::size_t a = units.After(i);
      if (a != std::string::npos) {
        first = a;
        break;
      }
    }
  }
  std::uint64_t before = 0;
  for (std::size_t i = first; i + step <= hitAt;) {
    const std::size_t a = units.After(i);
    if (a == std::string::npos) {
      i += step;
    } else {
      ++before;
      i = a;
    }
  }
  if (before >= rq.line) {
    out.status = Preview::Status::Changed;
    return out;
  }

  std::string input;
  if (enc == Encoding::Iso2022Jp) input = IsoSetAt(file, ws + first, window, first);
  input.append(window, first, units.n - first);
  engine::FileDecoder decoder;
  decoder.Resume(enc, false, false);
  std::u16string text(2 * input.size() + 2, u'\0');
  const auto pr = decoder.Decode(reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                                 true, text.data());
  text.resize(pr.written);

  // The lines of the text; the last is cut when the window ended inside it.
  struct Span {
    std::size_t from, to;
  };
  std::vector<Span> lines;
  bool lastCut = false;
  for (std::size_t ls = 0; ls < text.size();) {
    std::size_t le = ls;
    while (le < text.size() && !engine::IsLineEndUnit(text[le])) ++le;
    lines.push_back({ls, le});
    if (le == text.size()) {
      lastCut = !toEnd;
      break;
    }
    ls = le + (text[le] == u'\r' && le + 1 < text.size() && text[le + 1] == u'\n' ? 2 : 1);
  }
  const std::size_t hit = static_cast<std::size_t>(before);
  if (hit >= lines.size()) {
    out.status = Preview::Status::Changed;
    return out;
  }
  // A line the window cut is shown only when it is the hit's.
  std::size_t total = lines.size();
  if (lastCut && hit + 1 < total) --total;
  const TextView hitLine(text.data() + lines[hit].from, lines[hit].to - lines[hit].from);
  const std::size_t compare = std::min(rq.expected.size(), hitLine.size());
  if (hitLine.substr(0, compare) != rq.expected.substr(0, compare) ||
      (hitLine.size() < rq.expected.size() && !(lastCut && hit + 1 == lines.size()))) {
    out.status = Preview::Status::Changed;
    return out;
  }

  const std::size_t rows = std::max<std::size_t>(rq.rows, 1);
  std::size_t start = hit >= rows / 2 ? hit - rows / 2 : 0;
  if (start + rows > total) start = total > rows ? total - rows : 0;
  const std::size_t end = std::min(total, start + rows);
  const std::size_t width = std::max<std::size_t>(rq.widthUnits, 8);
  for (std::size_t k = start; k < end; ++k) {
    const TextView line(text.data() + lines[k].from, lines[k].to - lines[k].from);
    std::size_t from = 0;
    if (k == hit) {
      const std::uint64_t hitEnd = rq.column - 1 + rq.hitUnits;
      if (hitEnd + 1 > width && rq.column > width / 3)
        from = static_cast<std::size_t>(std::min<std::uint64_t>(rq.column - 1 - width / 3, line.size()));
      if (from < line.size() && from > 0 && IsLowSurrogate(line[from])) ++from;
    }
    PreviewLine pl;
    pl.number = rq.line - before + k;
    pl.lead = from > 0 ? 1 : 0;
    pl.shift = static_cast<std::int64_t>(pl.lead) - static_cast<std::int64_t>(from);
    if (from > 0) pl.text.push_back(u'…');
    std::size_t take = std::min(line.size() - from, width - pl.lead);
    if (take < line.size() - from && take > 0 && IsHighSurrogate(line[from + take - 1])) --take;
    pl.text.append(line.substr(from, take));
    if (from + take < line.size() || (lastCut && k + 1 == lines.size())) pl.text.push_back(u'…');
    out.lines.push_back(std::move(pl));
  }
  out.hitRow = hit - start;
  out.status = Preview::Status::Shown;
  return out;
}

std::int64_t ShownColumn(const PreviewLine& line, std::uint64_t column) {
  const std::int64_t at = static_cast<std::int64_t>(column) - 1 + line.shift;
  if (at < static_cast<std::int64_t>(line.lead) || at >= static_cast<std::int64_t>(line.text.size()))
    return -1;
  return at;
}

std::vector<TextRange> PreviewMarks(const PreviewLine& line,
                                    const std::vector<ResultList::LineHit>& hits) {
  std::vector<TextRange> marks;
  const std::int64_t size = static_cast<std::int64_t>(line.text.size());
  const bool cutAfter = size > 0 && line.text.back() == u'…' &&
                        (size > static_cast<std::int64_t>(line.lead) + 1 || line.lead == 0);
  const std::int64_t last = cutAfter ? size - 1 : size;  // past the last unit of the line shown
  for (const ResultList::LineHit& h : hits) {
    if (h.line != line.number) continue;
    const std::int64_t from = static_cast<std::int64_t>(h.column) - 1 + line.shift;
    const std::int64_t to = from + static_cast<std::int64_t>(h.units);
    const std::int64_t b = std::max<std::int64_t>(from, static_cast<std::int64_t>(line.lead));
    const std::int64_t e = std::min(to, last);
    if (b >= e) continue;
    if (!marks.empty() && static_cast<std::int64_t>(marks.back().end) > b) continue;  // overlapping
    marks.push_back({static_cast<std::size_t>(b), static_cast<std::size_t>(e)});
  }
  return marks;
}

Text PreviewHeader(TextView path, TextView encodingName, std::size_t fileHits) {
  return Text(path) + u"    " + Text(encodingName) + u"    " + DecimalText(fileHits) + u" 件";
}

Text EncodingName(Encoding encoding, bool marked) {
  switch (encoding) {
    case Encoding::Undecided: return u"ASCII";
    case Encoding::CodePage: {
      const unsigned cp = codepage::DecodeTable::System().CodePage();
      if (cp == 932) return u"Shift-JIS";
      if (cp == 65001) return u"UTF-8";
      std::string n = "CP" + std::to_string(cp);
      return Text(n.begin(), n.end());
    }
    case Encoding::Utf8: return marked ? u"UTF-8 (BOM)" : u"UTF-8";
    case Encoding::Utf16Le: return marked ? u"UTF-16 LE (BOM)" : u"UTF-16 LE";
    case Encoding::Utf16Be: return marked ? u"UTF-16 BE (BOM)" : u"UTF-16 BE";
    case Encoding::EucJp: return u"EUC-JP";
    case Encoding::Iso2022Jp: return u"ISO-2022-JP";
  }
  return {};
}

Text PreviewMessage(Preview::Status status) {
  switch (status) {
    case Preview::Status::Shown: return {};
    case Preview::Status::Changed:
      return u"このファイルは検索の後で変わりました。もう一度検索すると、いまの行が表示されます。";
    case Preview::Status::Unreadable:
      return u"このファイルを読めません (移動または削除されたか、ほかのプログラムが使っています)。";
    case Preview::Status::NoPlace: return u"この行のファイル内の位置がわかりません。";
  }
  return {};
}

}  // namespace pd::search::results
