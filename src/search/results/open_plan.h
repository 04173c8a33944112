#pragma once
// What opening the chosen entries starts: each file once (each folder once in the folder
// mode), in list order, a question first when that is many, and never more than a bound
// at once. And which files run what is in them when they are opened.
#include <cstddef>
#include <vector>

#include "common/text.h"

namespace pd::search::results {

inline constexpr std::size_t kOpenWithoutAsking = 10;  // more start only after a question
inline constexpr std::size_t kOpenAtMost = 50;         // never more at once, even after Yes

// The files of the entries' paths, or their folders, each once, in the order given.
std::vector<Text> OpenTargets(const std::vector<TextView>& paths, bool folders);

// The question before opening `targets` files (folders); empty when none is asked. Past
// kOpenAtMost it says that only the first ones open.
Text OpenQuestion(std::size_t targets, bool folders);

// True when the file's type runs its content when it is opened: programs, scripts,
// shortcuts, installers, registry files (the types the system warns of), or one of
// `pathext` (the PATHEXT list, ";"-separated), compared regardless of case.
bool RunsWhenOpened(TextView path, TextView pathext);

// The question before opening such a file with its associated program.
Text RunsWhenOpenedQuestion(TextView path);

}  // namespace pd::search::results
