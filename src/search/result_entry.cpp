#include "search/result_entry.h"


namespace pd::search {

namespace {
void AppendNumber(Text& out, std::uint64_t v) {
  char16_t digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v);
  while (n) out.push_back(digits[--n]);
}

bool ReadNumber(TextView t, std::size_t& i, std::uint64_t& v) {
  std::size_t start = i;
  v = 0;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') v = v * 10 + (t[i++] - u'0');
  return i > start;
}
}  // namespace

Text ResultEntry(TextView path, std::uint64_t line, std::uint64_t column, TextView lineText) {
  Text out;
  out.reserve(path.size() + lineText.size() + 32);
  out.append(path);
  out.append(u" //(");
  AppendNumber(out, line);
  out.append(u"):{");
  AppendNumber(out, column);
  out.push_back(u'}');
  out.append(lineText);
  return out;
}

bool ParseResultEntry(TextView entry, ParsedEntry& out) {
  // As the results window reads it: the path is what stands before the first "//",
  // less the blank in front of it.
  std::size_t at = entry.find(u"//");
  if (at == TextView::npos || at == 0 || entry[at - 1] != u' ') return false;
  out.path = Text(entry.substr(0, at - 1));
  std::size_t i = at + 2;
  if (i >= entry.size() || entry[i] != u'(') return false;
  ++i;
  if (!ReadNumber(entry, i, out.line)) return false;
  if (entry.substr(i, 3) != u"):{") return false;
  i += 3;
  if (!ReadNumber(entry, i, out.column)) return false;
  if (i >= entry.size() || entry[i] != u'}') return false;
  out.lineText = Text(entry.substr(i + 1));
  return true;
}

}  // namespace pd::search
