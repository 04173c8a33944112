#include "search/results/run_status.h"

#include <algorithm>

#include "common/strings.h"

namespace pd::search::results {

namespace {

constexpr TextView kSeparator = u" ・ ";

// Seconds with two decimals, rounded to the nearest hundredth: "0.84", "125.00".
Text Seconds(std::uint64_t ms) {
  const std::uint64_t hundredths = (ms + 5) / 10;
  Text out = GroupedDecimalText(hundredths / 100);
  out += u'.';
  out += static_cast<char16_t>(u'0' + hundredths / 10 % 10);
  out += static_cast<char16_t>(u'0' + hundredths % 10);
  return out;
}

}  // namespace

Text RunningStatus(const RunFigures& figures, TextView scanning) {
  Text out = u"検索中 ";
  out += GroupedDecimalText(figures.entries);
  out += u" 件";
  out += kSeparator;
  out += GroupedDecimalText(figures.files);
  out += u" ファイル";
  if (!scanning.empty()) {
    out += kSeparator;
    out += scanning;
  }
  return out;
}

Text EndStatus(const RunFigures& figures, std::uint64_t elapsedMs, RunOutcome outcome,
               const engine::MatchOptions& options, bool masked) {
  Text out = GroupedDecimalText(figures.entries);
  out += u" 件 (";
  out += GroupedDecimalText(figures.files);
  out += u" ファイル中 ";
  out += GroupedDecimalText(figures.filesWithHits);
  out += u" ファイル)";
  out += kSeparator;
  out += Seconds(elapsedMs);
  out += u" 秒";
  const struct {
    bool on;
    TextView name;
  } parts[] = {
      {outcome == RunOutcome::Stopped, u"中止"},
      {outcome == RunOutcome::Failed, u"失敗"},
      {options.Exact(), u"大文字小文字"},
      {options.foldWidthKana, u"全角半角かな"},
      {options.wholeWord, u"単語"},
      {options.regex, u"正規表現"},
      {masked, u"マスク"},
  };
  for (const auto& part : parts) {
    if (!part.on) continue;
    out += kSeparator;
    out += part.name;
  }
  if (figures.unreadable) {
    out += kSeparator;
    out += u"読めなかったファイル ";
    out += GroupedDecimalText(figures.unreadable);
  }
  return out;
}

Text UnreadableListText(const std::vector<Text>& paths, std::uint64_t count) {
  Text out = u"開けなかったか読めなかったファイル: ";
  out += GroupedDecimalText(count);
  const std::size_t listed = std::min<std::size_t>({paths.size(), kUnreadableListed, static_cast<std::size_t>(count)});
  for (std::size_t i = 0; i < listed; ++i) {
    out += u"\r\n";
    out += paths[i];
  }
  if (count > listed) {
    out += u"\r\nほか ";
    out += GroupedDecimalText(count - listed);
    out += u" ファイル";
  }
  return out;
}

}  // namespace pd::search::results
