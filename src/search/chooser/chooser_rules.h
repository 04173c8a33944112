#pragma once
// The folder chooser's plain rules: the stored folder history and the folder texts that
// the dialog and its folder list pass around. Paths use "\" and drive letters.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "common/text.h"

namespace pd::search::chooser {

// The history keeps this many folders in the store, under the keys "0" to "9".
inline constexpr std::size_t kHistoryKeys = 10;

// How many keys writing a history of n entries fills: the newest ten at most.
std::size_t HistoryKeysWritten(std::size_t entries);
// The (key, value) pairs that writing the history (newest first) stores, key "0" first.
std::vector<std::pair<Text, Text>> HistoryWrites(const std::vector<Text>& history);
// The history list from the stored values of the keys "0" to "9": empty ones are skipped.
std::vector<Text> HistoryFromStored(const std::vector<Text>& values);
// The key of history entry i.
Text HistoryKey(std::size_t i);

// The case choice as the store holds it: 1 finds the text exactly as it is written,
// anything else regardless of case (the check box and the searches read it the same way).
inline int CaseModeFromStored(int stored) { return stored == 1 ? 1 : 0; }
// The binary-file choice as the store holds it: 1 leaves binary files out of a search,
// anything else (0, the default when nothing is stored) searches them like any file.
inline bool SkipBinaryFromStored(int stored) { return stored == 1; }

// The final "\", the root and joining a name: the common path rules with "\"
// (common/paths.h).
using pd::JoinPath;
using pd::PathRoot;
using pd::WithFinalSeparator;
using pd::WithoutFinalSeparator;

// The folders from the root down to the path itself, as the folder list shows them.
std::vector<Text> PathAncestors(TextView path);
// The last name of a path ("C:\a\b" gives "b"; a root gives itself).
Text LastName(TextView path);
// The drive letter when the text names a drive alone: "c:", or "c:" followed by a blank
// and further text such as the drive list's "c: [SYSTEM]".
std::optional<char16_t> DriveOnlyLetter(TextView text);
// The first two characters (the drive part of a drive path).
Text DrivePart(TextView path);

}  // namespace pd::search::chooser
