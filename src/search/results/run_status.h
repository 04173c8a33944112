#pragma once
// The results window's status line: what a running search has done so far, and at its
// end its figures, its time and the conditions it ran with.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text.h"
#include "search/engine/match_options.h"

namespace pd::search::results {

struct RunFigures {
  std::uint64_t entries = 0;        // listed
  std::uint64_t files = 0;          // whose turn came (the unreadable among them)
  std::uint64_t filesWithHits = 0;
  std::uint64_t unreadable = 0;     // could not be opened or read to their end
};

enum class RunOutcome { Finished, Stopped, Failed };

// "検索中 1,234 件 ・ 56 ファイル ・ <the file being read>".
Text RunningStatus(const RunFigures& figures, TextView scanning);

// "12 件 (30 ファイル中 4 ファイル) ・ 0.84 秒", then 中止 (or 失敗) when the run did not
// end by itself, then the conditions that were on (大文字小文字 when case is told apart,
// 全角半角かな, 単語, 正規表現, マスク), then 読めなかったファイル N; each after a " ・ ".
Text EndStatus(const RunFigures& figures, std::uint64_t elapsedMs, RunOutcome outcome,
               const engine::MatchOptions& options, bool masked);

// The box a click on the status line shows after a run with unreadable files: how many,
// then the paths kept (at most kUnreadableListed of them), one a line, and how many more.
inline constexpr std::size_t kUnreadableListed = 30;
Text UnreadableListText(const std::vector<Text>& paths, std::uint64_t count);

}  // namespace pd::search::results
