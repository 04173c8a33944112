#include "common/command_line.h"

namespace pd {

Text QuoteArgument(TextView arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == TextView::npos) return Text(arg);
  Text out = u"\"";
  std::size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote is escaped.
    out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, u'\\');  // they precede the closing quote
  out.push_back(u'"');
  return out;
}

}  // namespace pd
