#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/codepage_table.h"
#include "search/engine/reference_ssf.h"
#include "search/engine/case_table.h"
#include "search/engine/width_kana_fold.h"
#include "search/engine/decode_file.h"
#include "search/engine/file_decoder.h"
#include "search/engine/matcher_helpers.h"

namespace pd::search::engine::test {
namespace {

Text TableDecode(std::string_view bytes, std::size_t step) {
  const auto& table = codepage::DecodeTable::System();
  Text out;
  std::string pending;
  for (std::size_t at = 0; at < bytes.size() || !pending.empty();) {
    std::size_t k = std::min(step, bytes.size() - at);
    pending.append(bytes.substr(at, k));
    at += k;
    bool last = at == bytes.size();
    std::vector<char16_t> buf(2 * pending.size() + 2);
    auto r = table.Decode(reinterpret_cast<const unsigned char*>(pending.data()), pending.size(),
                          last, buf.data());
    out.append(buf.data(), r.written);
    pending.erase(0, r.read);
    if (last) break;
  }
  return out;
}

TEST(DecodeTable, GivesThePlatformConvertersResultForEveryPair) {
  if (codepage::DecodeTable::System().IsUtf8()) GTEST_SKIP() << "the system code page is UTF-8";
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("lead " + std::to_string(b));
    std::string row;
    for (int t = 0; t < 256; ++t) {
      std::string pair{static_cast<char>(b), static_cast<char>(t)};
      ASSERT_EQ(TableDecode(pair, 2), codepage::Decode(pair)) << "trail " << t;
    }
  }
}

TEST(DecodeTable, AgreesWithThePlatformOnRandomBytesCutAnywhere) {
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    int len = static_cast<int>(rng() % 200);
    for (int i = 0; i < len; ++i)
      bytes.push_back(static_cast<char>(rng() % 3 ? rng() % 256 : 'a' + rng() % 3));
    std::size_t step = 1 + rng() % 40;
    Text want = codepage::Decode(bytes);
    Text got = TableDecode(bytes, step);
    if (got != want) {
      ADD_FAILURE() << "round " << round << " step " << step;
      break;
    }
  }
}

// Code page 932 asked for by its number gives the system's own table when the system
// code page is 932, and its converter decodes as the system's does.
TEST(DecodeTable, TheTableOfTheSystemsCodePageIsTheSystemTable) {
  if (codepage::SystemCodePage() != 932) GTEST_SKIP() << "the system code page is not 932";
  const auto& table = codepage::DecodeTable::Table(932);
  EXPECT_EQ(&table, &codepage::DecodeTable::System());
  EXPECT_EQ(table.CodePage(), 932u);
  for (int b = 0; b < 256; ++b) {
    for (int t = 0; t < 256; ++t) {
      std::string pair{static_cast<char>(b), static_cast<char>(t)};
      ASSERT_EQ(codepage::DecodeIn(932, pair), codepage::Decode(pair)) << b << " " << t;
    }
  }
}

// The facts the raw search relies on, for a double-byte and a single-byte code page.
TEST(DecodeTable, FactsOfTheCodePage) {
  struct Case {
    unsigned codePage;
    std::vector<int> leads, singles;
    std::string sample;  // non-ASCII bytes and the text they decode to
    Text text;
  };
  const Case cases[] = {
      {932, {0x81, 0x85, 0x86, 0x9F, 0xE0, 0xEB, 0xEF, 0xF0, 0xFC}, {0x41, 0x5C, 0x80, 0xA0, 0xA1, 0xDF}, "\x82\xA0\xB1", u"あｱ"},
      {1252, {}, {0x41, 0x80, 0x81, 0xE9, 0xFF}, "\xE9\xFF", u"éÿ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("code page " + std::to_string(c.codePage));
    if (!codepage::HasCodePage(c.codePage)) continue;
    const auto& table = codepage::DecodeTable::Table(c.codePage);
    EXPECT_EQ(table.CodePage(), c.codePage);
    EXPECT_FALSE(table.IsUtf8());
    EXPECT_TRUE(table.KeepsAscii());
    for (int b : c.leads) EXPECT_TRUE(table.IsLead(static_cast<unsigned char>(b))) << b;
    for (int b : c.singles) EXPECT_FALSE(table.IsLead(static_cast<unsigned char>(b))) << b;
    int leads = 0;
    bool keepLineEnds = true;  // as the converter itself decodes a lead byte and a line end
    for (int b = 0; b < 256; ++b) {
      if (!table.IsLead(static_cast<unsigned char>(b))) continue;
      ++leads;
      for (char e : {'\r', '\n'}) {
        Text u = codepage::DecodeIn(c.codePage, std::string{static_cast<char>(b), e});
        if (u.empty() || u.back() != static_cast<char16_t>(e)) keepLineEnds = false;
      }
    }
    if (c.leads.empty()) {
      EXPECT_EQ(leads, 0);
    }
    EXPECT_EQ(table.LeadsKeepLineEnds(), keepLineEnds);
    std::vector<char16_t> out(2 * c.sample.size());
    auto r = table.Decode(reinterpret_cast<const unsigned char*>(c.sample.data()), c.sample.size(),
                          true, out.data());
    EXPECT_EQ(r.read, c.sample.size());
    EXPECT_EQ(Text(out.data(), r.written), c.text);
  }
}

TEST(DecodeTable, ShiftJisFixtures) {
  if (codepage::Encode(u"あ") != "\x82\xA0") GTEST_SKIP() << "the system code page is not 932";
  struct Case {
    const char* name;
    std::string bytes;
    Text text;
  };
  const Case cases[] = {
      {"two-byte", "\x82\xA0\x82\xA2", u"あい"},
      {"trail byte in the ASCII range", "\x83\x5C\x5C", u"ソ\\"},
      {"half-width kana", "\xB1\xB2", u"ｱｲ"},
      {"ASCII run longer than a vector", std::string(40, 'z') + "\x82\xA0", Text(40, u'z') + u"あ"},
      {"empty places, one unit each", "\x85\x40\xEB\x40" "a\x82\xA0", u"\uFFFD\uFFFDaあ"},
      {"an empty place whose trail is a lead", "\x88\x81\x45", u"\uFFFDE"},
      {"the real middle dot beside an empty place", "\x81\x45\x81\xAD\x81\x45", u"・\uFFFD・"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t step : {1, 2, 3, 64}) EXPECT_EQ(TableDecode(c.bytes, step), c.text);
  }
}

// A hit after a place without a character is found at its column, in Shift-JIS and in
// EUC-JP, for an ASCII text (the raw byte scan) and a Japanese one; the trail byte of
// such a place is no ASCII character of its own.
TEST(DecodeTable, HitsAfterEmptyPlacesKeepTheirColumns) {
  if (codepage::Encode(u"あ") != "\x82\xA0") GTEST_SKIP() << "the system code page is not 932";
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"Shift-JIS, ASCII text", "\x85\x40\xEB\x40" "abc", "abc", {"f //(1):{3}\uFFFD\uFFFDabc"}},
      {"Shift-JIS, Japanese text", "\x85\x40\x8C\x9F\x8D\xF5", "索", {"f //(1):{3}\uFFFD検索"}},
      {"Shift-JIS, the trail byte is no hit", "\x85\x40@\xEF\x40", "@", {"f //(1):{2}\uFFFD@\uFFFD"}},
      {"EUC-JP, ASCII text", "\xB8\xA1\xF5\xA1\xBA\xF7" "abc", "abc", {"f //(1):{4}検\uFFFD索abc"}},
      {"EUC-JP, Japanese text", "\xB8\xA1\xF5\xA1\xBA\xF7", "索", {"f //(1):{3}検\uFFFD索"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text text = FromUtf8(c.text);
    EXPECT_EQ(Utf8All(MatchBytes(c.bytes, text, 1)), c.want);
    EXPECT_EQ(Utf8All(ReferenceSsf(u"f", ReferenceDecode(c.bytes, 65536), text, 1, kMaxLineText)),
              c.want);
  }
}

TEST(FileDecoder, ChoosesTheEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    Encoding encoding;
  };
  const std::string sjis = codepage::Encode(u"日本語");
  const Case cases[] = {
      {"UTF-8 BOM", "\xEF\xBB\xBF" "abc", Encoding::Utf8},
      {"UTF-16 LE BOM", std::string("\xFF\xFE" "a\0", 4), Encoding::Utf16Le},
      {"UTF-16 BE BOM", std::string("\xFE\xFF\0a", 4), Encoding::Utf16Be},
      {"valid UTF-8, not ASCII", "abc \xE6\x97\xA5\xE6\x9C\xAC", Encoding::Utf8},
      {"Shift-JIS", "abc " + sjis, Encoding::CodePage},
      {"plain ASCII stays open", "abc", Encoding::Undecided},
      {"valid start, invalid later in the sample", "\xE6\x97\xA5 \xFF", Encoding::CodePage},
      {"only a cut sequence", "abc\xE6\x97", Encoding::CodePage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t step : {1, 2, 5, 100}) {
      Encoding e;
      Text got = DecodeFile(c.bytes, step, 64, &e);
      EXPECT_EQ(e, c.encoding);
      EXPECT_EQ(ToUtf8(got), ToUtf8(ReferenceDecode(c.bytes, 64)));
    }
  }
}

// The Japanese encodings and binary files, with the text each must read as; the
// reference learns the same rules.
TEST(FileDecoder, TellsTheJapaneseEncodingsAndBinaryFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    Encoding encoding;
    bool binary;
    const char16_t* text;  // null: the text is not checked but by the reference
  };
  auto le = [](const char16_t* t) {
    std::string b;
    for (; *t; ++t) b += {static_cast<char>(*t & 0xFF), static_cast<char>(*t >> 8)};
    return b;
  };
  auto be = [](const char16_t* t) {
    std::string b;
    for (; *t; ++t) b += {static_cast<char>(*t >> 8), static_cast<char>(*t & 0xFF)};
    return b;
  };
  const std::string ascii70k(70 * 1024, 'x');
  const Case cases[] = {
      {"EUC-JP", "first\n\xB8\xA1\xBA\xF7\xA5\xC6\xA5\xB9\xA5\xC8\xA4\xCE\xB9\xD4\n", Encoding::EucJp,
       false, u"first\n検索テストの行\n"},
      {"EUC-JP half-width katakana", "\x8E\xB6\x8E\xC0\x8E\xB6\x8E\xC5", Encoding::EucJp, false,
       u"ｶﾀｶﾅ"},
      {"EUC-JP three bytes, one without a character", "\x8F\xB0\xA1 \x8F\xA1\xA1", Encoding::EucJp,
       false, u"丂 \uFFFD"},
      {"EUC-JP rows 85-88 and 93-94 hold no character: one U+FFFD each",
       "\xB8\xA1\xF5\xA1\xF8\xFE\xFE\xFE\xBA\xF7", Encoding::EucJp, false, u"検\uFFFD\uFFFD\uFFFD索"},
      {"EUC-JP kana whose bytes read as half-width katakana too", "\xA5\xC6\xA5\xB9\xA5\xC8",
       Encoding::EucJp, false, u"テスト"},
      {"EUC-JP broken after its sample: the byte after a lead is read again",
       "\xB8\xA1\xBA\xF7" + ascii70k + "\xB8" "a", Encoding::EucJp, false, nullptr},
      {"Shift-JIS half-width katakana that pair up as EUC-JP", "\xB1\xB2\xB3\xB4,\xB6\xC0",
       Encoding::CodePage, false, u"ｱｲｳｴ,ｶﾀ"},
      {"Shift-JIS", "\x8C\x9F\x8D\xF5\x83" "e", Encoding::CodePage, false, u"検索テ"},
      {"ISO-2022-JP", "ab\r\n\x1B$B8!:w%F%9%H$N9T\x1B(B!\r\n", Encoding::Iso2022Jp, false,
       u"ab\r\n検索テストの行!\r\n"},
      {"ISO-2022-JP half-width katakana, escapes cut at the end", "\x1B(I6E\x1B(Bz\x1B$", Encoding::Iso2022Jp,
       false, u"ｶﾅz\x1B$"},
      {"ISO-2022-JP keeps its set across a line end", "\x1B$B8!\n:w", Encoding::Iso2022Jp, false,
       u"検\n索"},
      {"an escape that is no JIS one", "\x1B[31mred\x1B[0m", Encoding::Undecided, false,
       u"\x1B[31mred\x1B[0m"},
      {"an escape after the first non-ASCII byte", "\xE6\x97\xA5\x1B$B8!", Encoding::Utf8, false,
       u"日\x1B$B8!"},
      {"UTF-16 LE without a mark", le(u"ab検索\r\n行"), Encoding::Utf16Le, false, u"ab検索\r\n行"},
      {"UTF-16 BE without a mark", be(u"ab検索\r\n行"), Encoding::Utf16Be, false, u"ab検索\r\n行"},
      {"UTF-16 LE of Japanese, NULs only in its line ends", le(u"検索\r\n行\r\n"), Encoding::Utf16Le,
       false, u"検索\r\n行\r\n"},
      {"one stray NUL", std::string("a\0b ab", 6), Encoding::Undecided, true, nullptr},
      {"NULs but a control unit", std::string("a\0\1\0b\0c\0", 8), Encoding::Undecided, true, nullptr},
      {"NULs, and a line end in a unit's high half", std::string("a\0b\0c\nd\n", 8),
       Encoding::Undecided, true, nullptr},
      {"an executable", std::string("\x7F" "ELF\2\1\1\0\0\0\0\0\0\0\0\0\3\0>\0", 20),
       Encoding::Undecided, true, nullptr},
      {"binary, then Shift-JIS", std::string("\0\0", 2) + "\x8C\x9F", Encoding::CodePage, true,
       nullptr},
      {"binary with a JIS escape is read by the code page", std::string("\0\0\x1B$B8!", 7),
       Encoding::Undecided, true, nullptr},
      {"EUC-JP after an ASCII first sample", ascii70k + "\xB8\xA1\xBA\xF7", Encoding::EucJp, false, nullptr},
      {"a NUL after the first sample", ascii70k + std::string("\0", 1), Encoding::Undecided, false,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Long files in fewer steps: the first sample is passed again at each one.
    const bool longFile = c.bytes.size() > 4096;
    for (std::size_t step : longFile ? std::vector<std::size_t>{4093, 1 << 20}
                                     : std::vector<std::size_t>{1, 3, 100, 1 << 20}) {
      Encoding e;
      bool binary = false;
      Text got = DecodeFile(c.bytes, step, 64 * 1024, &e, &binary);
      EXPECT_EQ(e, c.encoding);
      EXPECT_EQ(binary, c.binary);
      if (c.text) {
        EXPECT_EQ(ToUtf8(got), ToUtf8(c.text));
      }
      EXPECT_EQ(ToUtf8(got), ToUtf8(ReferenceDecode(c.bytes, 64 * 1024)));
      EXPECT_EQ(ReferenceIsBinary(c.bytes, 64 * 1024), c.binary);
    }
  }
}

TEST(FileDecoder, InvalidUtf8AfterTheSampleBecomesReplacementCharacters) {
  std::string bytes = "\xE3\x81\x82" + std::string(10, 'x') + "\xC3(\xF5\x80";
  Encoding e;
  Text got = DecodeFile(bytes, 3, 4, &e);
  EXPECT_EQ(e, Encoding::Utf8);
  EXPECT_EQ(got, u"あ" + Text(10, u'x') + u"\uFFFD(\uFFFD\uFFFD");
}

TEST(FileDecoder, AgreesWithTheReferenceOnRandomBytes) {
  std::mt19937 rng(99);
  const std::vector<std::string> pieces = {
      "a", "\r\n", "\xE3\x81\x82", "\xC3\xA9", "\xF0\x9F\x98\x80", "\x82\xA0", "\x80",
      "\xED\xA0\x80", "\xFF", "\xE0\x80",
      // EUC-JP, JIS escapes and the bytes after them, NULs.
      "\xB8\xA1", "\xA4\xA2", "\x8E\xB6", "\x8F\xB0\xA1", "\x8F\xA1", "\x1B$B", "\x1B(B",
      "\x1B(I", "\x1B$(D", "\x1B", "8!", std::string(1, '\0'), std::string("a\0", 2)};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    if (round % 5 == 0) bytes = round % 10 ? "\xFF\xFE" : "\xEF\xBB\xBF";
    int len = static_cast<int>(rng() % 30);
    for (int i = 0; i < len; ++i) bytes += pieces[rng() % pieces.size()];
    std::size_t sample = 1 + rng() % 12, step = 1 + rng() % 10;
    Text got = DecodeFile(bytes, step, sample, nullptr);
    if (got != ReferenceDecode(bytes, sample)) {
      ADD_FAILURE() << "round " << round << " sample " << sample << " step " << step;
      break;
    }
  }
}

// Long samples of UTF-16-looking units, in both orders, some with a unit that may not be
// there (controls, lone surrogates, U+FFFE, a line end in a high half) at any place: the
// vector judge of a file's start against the plain rules.
TEST(FileDecoder, JudgesUtf16StartsAsThePlainRulesDo) {
  std::mt19937 rng(7);
  const char16_t good[] = {u'a', u' ', u'\r', u'\n', u'\t', u'\u3042', u'\u691C', u'\u4E00', u'\u00E9',
                           u'\uFF76'};
  const char16_t odd[] = {u'\x01', u'\x1F', u'\0', u'\xD800', u'\xDC00', u'\uFFFE', u'\u0A41', u'\u0D30'};
  for (int round = 0; round < 3000; ++round) {
    Text units;
    const std::size_t len = 1 + rng() % 300;
    for (std::size_t k = 0; k < len; ++k) units.push_back(good[rng() % 10]);
    if (round % 3) units[rng() % len] = odd[rng() % 8];
    if (round % 5 == 0) units.insert(rng() % len, u"\xD83D\xDE00");  // a pair
    const bool le = round % 2;
    std::string bytes;
    for (char16_t u : units) {
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      bytes += le ? std::string{lo, hi} : std::string{hi, lo};
    }
    if (round % 7 == 0) bytes.pop_back();  // cut in a unit
    const FileStart start = JudgeFileStart(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           bytes.size(), bytes.size());
    ASSERT_EQ(start.binary, ReferenceIsBinary(bytes, bytes.size())) << "round " << round;
    // The order chosen, by the text it gives.
    ASSERT_EQ(ToUtf8(DecodeFile(bytes, 1 << 20, bytes.size(), nullptr)),
              ToUtf8(ReferenceDecode(bytes, bytes.size())))
        << "round " << round;
  }
}

TEST(UpperTable, MapsOneUnitToOne) {
  const auto& t = SystemUpperTable();
  struct Case {
    const char* name;
    char16_t from, to;
  };
  const Case cases[] = {
      {"ASCII letter", u'a', u'A'},       {"digit", u'1', u'1'},
      {"Latin-1", u'\u00E9', u'\u00C9'},  {"Greek", u'\u03B1', u'\u0391'},
      {"full-width", u'\uFF41', u'\uFF21'}, {"kana has no case", u'\u3042', u'\u3042'},
      {"surrogate stays", u'\xD800', u'\xD800'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.upper[c.from], c.to);
  }
  Text mixed = u"abcdefghijklmnopqrstuvwxyz\u00E9ABC012";
  const FoldTable& upper = *FoldTable::For(true, false);
  mixed.resize(FoldUnits(upper, mixed.data(), mixed.size(), mixed.data(), nullptr));
  EXPECT_EQ(mixed, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C9ABC012");
}

}  // namespace
}  // namespace pd::search::engine::test
