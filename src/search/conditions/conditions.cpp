#include "search/conditions/conditions.h"

#include <algorithm>
#include <array>

#include "common/strings.h"
#include "search/conditions/history.h"
#include "search/engine/regex_matcher.h"

namespace pd::search::conditions {

namespace {

using Options = engine::MatchOptions;

// A flag row's access to its field of the options.
template <bool Options::*Field>
constexpr ConditionRow FlagRow(TextView section, TextView key, std::string_view flag, std::string_view help,
                               TextView caption, unsigned places) {
  return {ConditionType::Flag, section, key, 0, flag, true, help, caption, places,
          [](const SearchConditions& c) { return c.options.*Field; },
          [](SearchConditions& c, bool on) { c.options.*Field = on; }, nullptr};
}

// The order of the settings dialog's boxes. The keys are where they always were.
constexpr std::array kTable{
    FlagRow<&Options::skipBinary>(u"REC", u"SkipBinary", "--skip-binary", "leave binary files out",
                                  u"バイナリ ファイルを検索しない(&S)", 0),
    FlagRow<&Options::foldWidthKana>(u"Settings", u"FoldWidthKana", "--fold",
                                     "full and half width, hiragana and katakana as one",
                                     u"全角/半角・かなを区別しない(&Z)", kInResultsMenu),
    // Stored as the case mode: 1 exactly as written, 0 regardless of case.
    ConditionRow{ConditionType::Flag, u"REC", u"O-o", 0, "--ignore-case", false, "regardless of case",
                 u"大文字／小文字区別(&C)", 0,
                 [](const SearchConditions& c) { return c.options.caseMode == 1; },
                 [](SearchConditions& c, bool on) { c.options.caseMode = on ? 1 : 0; }, nullptr},
    FlagRow<&Options::wholeWord>(u"REC", u"Word", "--word", "whole words only", u"単語単位(&W)", kInChooserRow),
    FlagRow<&Options::regex>(u"REC", u"Regex", "--regex", "the text is a regular expression (PCRE2)",
                             u"正規表現(&R)", kInChooserRow),
    ConditionRow{ConditionType::Text, u"REC", u"Mask", 0, "--mask", true,
                 "the file mask of --tree and --folder, as \"*.c;*.h;!*.min.js;#.git\"", u"ファイル(&M):",
                 kInChooserRow, nullptr, nullptr, &SearchConditions::mask},
};

}  // namespace

std::span<const ConditionRow> ConditionTable() { return kTable; }

bool SearchConditions::operator==(const SearchConditions& other) const {
  for (const ConditionRow& row : kTable) {
    if (row.type == ConditionType::Flag ? row.isOn(*this) != row.isOn(other) : this->*row.text != other.*row.text)
      return false;
  }
  return options.caseMode == other.options.caseMode;  // the stored ones are 0 and 1, other modes find nothing
}

const ConditionRow* FindRow(TextView section, TextView key) {
  for (const ConditionRow& row : kTable)
    if (row.section == section && row.key == key) return &row;
  return nullptr;
}

SearchConditions DefaultConditions() {
  SearchConditions c;
  for (const ConditionRow& row : kTable)
    if (row.type == ConditionType::Flag) row.turn(c, FlagFromStored(row.storedDefault));
  return c;
}

SearchConditions CommandLineDefaults() {
  SearchConditions c;
  for (const ConditionRow& row : kTable)
    if (row.type == ConditionType::Flag) row.turn(c, !row.flagTurnsOn);
  return c;
}

std::vector<Text> MaskHistoryWith(std::vector<Text> history, TextView mask) {
  return HistoryWith(std::move(history), mask, kMaskHistoryKeys);
}

bool ApplyCommandFlag(std::span<const std::string_view> args, std::size_t& i, SearchConditions& conditions,
                      bool& missingValue) {
  missingValue = false;
  for (const ConditionRow& row : kTable) {
    if (args[i] != row.commandFlag) continue;
    if (row.type == ConditionType::Flag) {
      row.turn(conditions, row.flagTurnsOn);
    } else if (i + 1 < args.size()) {
      conditions.*row.text = FromUtf8(args[++i]);
    } else {
      missingValue = true;
    }
    return true;
  }
  return false;
}

std::string CommandFlagsUsage() {
  std::string usage;
  for (const ConditionRow& row : kTable) {
    if (!usage.empty()) usage += ' ';
    usage += '[';
    usage += row.commandFlag;
    if (row.type == ConditionType::Text) usage += " TEXT";
    usage += ']';
  }
  return usage;
}

Text PatternProblem(TextView searchText, const SearchConditions& conditions) {
  if (!conditions.options.regex) return {};
  const std::optional<engine::PatternError> error = engine::CheckPattern(searchText, conditions.options);
  if (!error) return {};
  return u"正規表現が正しくありません: " + error->message + u" (位置 " + DecimalText(error->offset + 1) + u")";
}

}  // namespace pd::search::conditions
