#pragma once
// The texts the results window hands out beside the entries themselves: the paths of
// chosen entries, and the bytes of a results file.
#include <cstddef>
#include <string>
#include <vector>

#include "common/text.h"
#include "search/results/result_list.h"

namespace pd::search::results {

// The files' paths of the entries, in the order given, each once, each followed by CR LF.
Text PathLines(const ResultList& list, const std::vector<std::size_t>& entries);

// Every entry of the list, one a line, each followed by CR LF, in UTF-8 after a
// byte-order mark (a unit that is half of no pair becomes U+FFFD).
std::string ResultsFileBytes(const ResultList& list);

}  // namespace pd::search::results
