#pragma once
// A text's bytes in each encoding the matcher reads, to make the same fixture in all of
// them. EUC-JP and ISO-2022-JP are made from the Shift-JIS bytes by the arithmetic that
// relates the forms of JIS X 0208 (the matcher reads them through the Shift-JIS table),
// so only what Shift-JIS holds can be written in them.
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/text.h"

namespace pd::search::engine::test {

enum class Encoded { Utf8, ShiftJis, EucJp, Iso2022Jp, Utf16Le, Utf16Be };

inline const char* EncodedName(Encoded e) {
  switch (e) {
    case Encoded::Utf8: return "UTF-8";
    case Encoded::ShiftJis: return "Shift-JIS";
    case Encoded::EucJp: return "EUC-JP";
    case Encoded::Iso2022Jp: return "ISO-2022-JP";
    case Encoded::Utf16Le: return "UTF-16 LE";
    case Encoded::Utf16Be: return "UTF-16 BE";
  }
  return "?";
}

inline const std::vector<Encoded>& AllEncodings() {
  static const std::vector<Encoded> all = {Encoded::Utf8,      Encoded::ShiftJis,
                                           Encoded::EucJp,     Encoded::Iso2022Jp,
                                           Encoded::Utf16Le,   Encoded::Utf16Be};
  return all;
}

namespace detail {

// One Shift-JIS character from bytes[i]: ASCII, a half-width katakana, or a JIS X 0208
// row and cell (1..94) for a double byte.
struct JisCharacter {
  enum Kind { Ascii, HalfWidth, Double } kind;
  unsigned char single;
  int row, cell;
  std::size_t bytes;
};

inline JisCharacter ReadShiftJis(const std::string& s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {JisCharacter::Ascii, b, 0, 0, 1};
  if (b >= 0xA1 && b <= 0xDF) return {JisCharacter::HalfWidth, b, 0, 0, 1};
  auto t = static_cast<unsigned char>(s[i + 1]);
  int pair = b <= 0x9F ? b - 0x80 : b - 0xC0;  // rows 2 pair - 1 and 2 pair
  bool even = t >= 0x9F;
  int cell = even ? t - 0x9E : t - (t >= 0x80 ? 0x40 : 0x3F);
  return {JisCharacter::Double, 0, 2 * pair - (even ? 0 : 1), cell, 2};
}

}  // namespace detail

inline std::string EucJpBytes(TextView text) {
  const std::string sjis = codepage::Encode(text);
  std::string out;
  for (std::size_t i = 0; i < sjis.size();) {
    detail::JisCharacter c = detail::ReadShiftJis(sjis, i);
    if (c.kind == detail::JisCharacter::Ascii) out += static_cast<char>(c.single);
    if (c.kind == detail::JisCharacter::HalfWidth) out += {'\x8E', static_cast<char>(c.single)};
    if (c.kind == detail::JisCharacter::Double)
      out += {static_cast<char>(c.row + 0xA0), static_cast<char>(c.cell + 0xA0)};
    i += c.bytes;
  }
  return out;
}

// Each run of one set begins with its escape; the text ends in ASCII.
inline std::string Iso2022JpBytes(TextView text) {
  const std::string sjis = codepage::Encode(text);
  std::string out;
  auto kind = detail::JisCharacter::Ascii;
  for (std::size_t i = 0; i < sjis.size();) {
    detail::JisCharacter c = detail::ReadShiftJis(sjis, i);
    if (c.kind != kind) {
      out += c.kind == detail::JisCharacter::Ascii       ? "\x1B(B"
             : c.kind == detail::JisCharacter::HalfWidth ? "\x1B(I"
                                                         : "\x1B$B";
      kind = c.kind;
    }
    if (c.kind == detail::JisCharacter::Ascii) out += static_cast<char>(c.single);
    if (c.kind == detail::JisCharacter::HalfWidth) out += static_cast<char>(c.single - 0x80);
    if (c.kind == detail::JisCharacter::Double)
      out += {static_cast<char>(c.row + 0x20), static_cast<char>(c.cell + 0x20)};
    i += c.bytes;
  }
  if (kind != detail::JisCharacter::Ascii) out += "\x1B(B";
  return out;
}

// With a byte-order mark.
inline std::string Utf16Bytes(TextView text, bool littleEndian) {
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t u : text) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

inline std::string EncodedBytes(TextView text, Encoded e) {
  switch (e) {
    case Encoded::Utf8: return ToUtf8(text);
    case Encoded::ShiftJis: return codepage::Encode(text);
    case Encoded::EucJp: return EucJpBytes(text);
    case Encoded::Iso2022Jp: return Iso2022JpBytes(text);
    case Encoded::Utf16Le: return Utf16Bytes(text, true);
    case Encoded::Utf16Be: return Utf16Bytes(text, false);
  }
  return {};
}

// Whether the encoding holds every character of the text.
inline bool Holds(Encoded e, TextView text) {
  bool unicode = e == Encoded::Utf8 || e == Encoded::Utf16Le || e == Encoded::Utf16Be;
  return unicode || codepage::CanRepresent(text);
}

}  // namespace pd::search::engine::test
