// Native code page: CP932 (Windows Shift-JIS) through iconv, so that the portable core's
// tests see the same bytes as the program on a Japanese Windows system.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/codepage.h"
#include "common/codepage_shift_jis.h"

namespace pd::codepage {

namespace {

constexpr const char* kCodePage = "CP932";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can; on an unconvertible input unit calls onBad(in, left)
  // which must advance the input and may append a replacement.
  template <typename OnBad>
  std::string Run(const char* in, std::size_t left, OnBad onBad) {
    std::string out;
    char buf[4096];
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (left > 0) {
      char* dst = buf;
      std::size_t room = sizeof buf;
      std::size_t r = iconv(cd_, const_cast<char**>(&in), &left, &dst, &room);
      out.append(buf, static_cast<std::size_t>(dst - buf));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) onBad(in, left, out);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

// Opening a converter costs far more than a short conversion (the tables are built from
// thousands of them): each thread keeps one of each.
std::string Encode(TextView text) {
  thread_local Converter cv(kCodePage, "UTF-16LE");
  // As the system converter does, every unit that can't be converted becomes one "?"
  // (so a surrogate pair becomes "??").
  return cv.Run(reinterpret_cast<const char*>(text.data()), text.size() * 2,
                [](const char*& in, std::size_t& left, std::string& out) {
                  std::size_t skip = std::min<std::size_t>(left, 2);
                  in += skip;
                  left -= skip;
                  out.push_back('?');
                });
}

namespace {

// iconv's name of a code page.
std::string IconvName(unsigned codePage) {
  if (codePage == 65001) return "UTF-8";
  return "CP" + std::to_string(codePage);
}

// Windows turns an undecodable byte into U+30FB ("・") for code page 932; other code
// pages get U+FFFD here.
constexpr char kBad932[3] = "\xFB\x30";
constexpr char kReplacement[3] = "\xFD\xFF";

// Decodes through `cv`; an undecodable byte becomes one unit of its own. In Shift-JIS a lead
// and a trail byte that iconv refuses are a place without a character: one U+FFFD for
// both, as the Windows build reads them (iconv refuses such a pair from its lead byte).
Text DecodeThrough(Converter& cv, std::string_view bytes, bool shiftJis) {
  std::string utf16 = cv.Run(bytes.data(), bytes.size(),
                             [shiftJis](const char*& in, std::size_t& left, std::string& out) {
                               const auto lead = static_cast<unsigned char>(in[0]);
                               if (shiftJis && left >= 2 && IsShiftJisLead(lead) &&
                                   IsShiftJisTrail(static_cast<unsigned char>(in[1]))) {
                                 in += 2;
                                 left -= 2;
                                 out.append(kReplacement, 2);
                                 return;
                               }
                               ++in;
                               --left;
                               out.append(shiftJis ? kBad932 : kReplacement, 2);
                             });
  Text out(utf16.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(utf16[2 * i]) |
                                   (static_cast<unsigned char>(utf16[2 * i + 1]) << 8));
  return out;
}

}  // namespace

Text Decode(std::string_view bytes) {
  thread_local Converter cv("UTF-16LE", kCodePage);
  return DecodeThrough(cv, bytes, true);
}

unsigned SystemCodePage() { return 932; }

bool HasCodePage(unsigned codePage) {
  iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

Text DecodeIn(unsigned codePage, std::string_view bytes) {
  // A table is built from thousands of short conversions: each thread keeps a converter
  // per code page.
  thread_local std::map<unsigned, std::unique_ptr<Converter>> converters;
  auto& cv = converters[codePage];
  if (!cv) cv = std::make_unique<Converter>("UTF-16LE", IconvName(codePage).c_str());
  return DecodeThrough(*cv, bytes, codePage == kShiftJis);
}

namespace detail {

int RepresentedWidth(TextView character) {
  // Asked once per character kind on the wrap's path: keep one converter per thread.
  thread_local Converter cv(kCodePage, "UTF-16LE");
  bool bad = false;
  std::string out = cv.Run(reinterpret_cast<const char*>(character.data()), character.size() * 2,
                           [&bad](const char*& in, std::size_t& left, std::string&) {
                             bad = true;
                             in += left;
                             left = 0;
                           });
  return bad ? 0 : static_cast<int>(out.size());
}

}  // namespace detail

}  // namespace pd::codepage
