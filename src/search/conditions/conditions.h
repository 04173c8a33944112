#pragma once
// The conditions of a search, as one table: every condition a search honours is one row,
// with where it is stored, its default, its pdsearch flag, its caption in the dialogs and
// whether the results window's context menu shows it as a check entry. The store, the
// dialogs, the menu and the run all go through the table and through one value,
// SearchConditions, read once when a run starts. A new condition is a row here (with its
// field in MatchOptions and its matcher code in the engine): the dialogs, the menu, the
// store and pdsearch take it from the row.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "search/engine/file_mask.h"
#include "search/engine/match_options.h"

namespace pd::search::conditions {

struct SearchConditions {
  // Case, width and kana, binary files, whole words, regular expressions. Stored values
  // give caseMode 0 or 1 only.
  engine::MatchOptions options{.caseMode = 0};
  // The file mask of the folder and tree searches (file_mask.h); "" takes every file.
  Text mask;

  engine::FileMask Mask() const { return engine::FileMask::Parse(mask); }
  // Equal in every row of the table.
  bool operator==(const SearchConditions& other) const;
};

enum class ConditionType {
  Flag,  // stored as an integer: 1 on, anything else (or nothing) off
  Text,  // stored as its text
};

// Where a condition's control shows beside the settings dialog, which shows every flag.
enum ConditionPlace : unsigned {
  kInChooserRow = 1,  // the folder chooser's row of conditions
  kInResultsMenu = 2, // a check entry of the results window's context menu
};

struct ConditionRow {
  ConditionType type;
  TextView section, key;
  int storedDefault;  // Flag: the value read when nothing usable is stored
  // pdsearch's flag; a Text row's flag takes the next argument as its value. A Flag row's
  // flag turns it to flagTurnsOn; without the flag it is the other way.
  std::string_view commandFlag;
  bool flagTurnsOn;
  std::string_view commandHelp;
  TextView caption;  // the control's caption in the dialogs (and the menu entry's text)
  unsigned places;   // ConditionPlace bits
  // Flag rows: the condition in the value.
  bool (*isOn)(const SearchConditions&);
  void (*turn)(SearchConditions&, bool on);
  // Text rows: the condition's text in the value.
  Text SearchConditions::*text;
};

// Every row, in the order of the dialogs' controls.
std::span<const ConditionRow> ConditionTable();
// The row of a stored key (nullptr for none).
const ConditionRow* FindRow(TextView section, TextView key);

// A stored flag's meaning: 1 is on, anything else off.
inline bool FlagFromStored(int stored) { return stored == 1; }
inline int StoredFromFlag(bool on) { return on ? 1 : 0; }

// The value every row's default gives (what an empty store reads as).
SearchConditions DefaultConditions();
// What pdsearch searches with when no flag is given: every flag row the opposite of what
// its flag turns it to, every text empty (so exactly as written, every file).
SearchConditions CommandLineDefaults();

// The stored history of masks: section, keys "0" to "9", newest first.
inline constexpr TextView kMaskHistorySection = u"MaskList";
inline constexpr std::size_t kMaskHistoryKeys = 10;
// The history after a search with `mask`: it first, no entry twice, ten at most. An empty
// mask leaves the history as it is.
std::vector<Text> MaskHistoryWith(std::vector<Text> history, TextView mask);

// pdsearch's argument args[i] when it is a row's flag: the value set (a text row takes
// args[i + 1], and i moves past it). Nothing when no row has that flag; `missingValue` is
// set when the flag's value is missing.
bool ApplyCommandFlag(std::span<const std::string_view> args, std::size_t& i, SearchConditions& conditions,
                      bool& missingValue);
// The flags of the rows for a usage line: "[--ignore-case] ... [--mask TEXT]".
std::string CommandFlagsUsage();

// Why the search text can't be searched with these conditions ("" when it can): a
// regular expression that does not compile, with PCRE2's message and its place.
Text PatternProblem(TextView searchText, const SearchConditions& conditions);

}  // namespace pd::search::conditions
