#pragma once
// The texts the results window hands out beside the entries themselves: the paths of
// chosen entries, and the bytes of a results file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "search/results/result_list.h"

namespace pd::search::results {

// The files' paths of the entries, in the order given, each once, each followed by CR LF.
Text PathLines(const ResultList& list, const std::vector<std::size_t>& entries);

// The first `count` entries of the list (all of them at most), one a line, each followed
// by CR LF, in UTF-8 after a byte-order mark (a unit that is half of no pair becomes
// U+FFFD), handed to `write` in pieces of about a megabyte, so that a long list is never
// held twice; false as soon as `write` gives false. `rows`: the entry of each of the first
// rows, in the order shown (a row past them is its own entry).
bool WriteResultsFile(const ResultList& list, std::size_t count,
                      const std::function<bool(std::string_view)>& write,
                      const std::vector<std::uint32_t>& rows = {});

// The question before copying `entries` entries of `units` UTF-16 units: all of them (Yes),
// only their paths (No), or nothing.
Text CopyQuestion(std::size_t entries, std::size_t units);

// The units the entries take one a line, each followed by CR LF.
std::size_t EntryLinesUnits(const ResultList& list, const std::vector<std::size_t>& entries);
// Writes those lines at `into`, which holds EntryLinesUnits of them, asking `goOn` before
// each; false when it said no (the lines are then a part).
bool WriteEntryLines(const ResultList& list, const std::vector<std::size_t>& entries, char16_t* into,
                     const std::function<bool()>& goOn = {});

}  // namespace pd::search::results
