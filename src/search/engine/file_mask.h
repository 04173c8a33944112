#pragma once
// The file mask of the folder and tree searches, written as grep users of Japanese editors
// write it: "*.c;*.h;!*.min.js;#node_modules;#.git".
//
// Entries are separated by ";", "," or blanks (space, tab); double quotes, anywhere in an
// entry, hold blanks and separators as they are ("my file*.txt", !"old copy*"). The first
// character of an entry, quoted or not, is its sign:
//   pattern    takes the files it matches; with no such entry every file is taken
//   !pattern   leaves out the files it matches
//   #pattern   leaves out the folders it matches, with all they hold: the walk never
//              lists them
// A pattern is "*" (any run) and "?" (one character) in a name, compared through the
// system's upper-case table (the listing order's), so "*.C" takes "a.c" and "ｄａｔａ*"
// takes "ＤＡＴＡ1". As on Windows, a pattern ending in ".*" also matches the name without
// that ending ("*.*" is every name, "readme.*" takes "readme" too), and one ending in "."
// matches only names without a dot ("*." the names without an extension).
// A pattern holding "\" or "/" is a path from the searched folder down, one pattern a
// component, as many components as the path has: "#src\gen" leaves out <folder>\src\gen
// only, "!docs\*.md" the .md files directly in <folder>\docs, "#\build" (a leading
// separator) <folder>\build only. Final separators and "." components are dropped, so
// "#obj\" is "#obj". A pattern without a separator is the name alone, at any depth.
// An entry with nothing after its sign is passed over; the empty text takes every file.
#include <vector>

#include "common/text.h"

namespace pd::search::engine {

// One component's pattern, upper-cased, in the form that matches it quickest: most masks
// are lists of "*.ext", which are a check of the name's end.
class NamePattern {
 public:
  // `pattern` already upper-cased through `upper`, the table names are folded by.
  NamePattern(Text pattern, const char16_t* upper);
  bool Matches(TextView name) const;
  // Matches every name.
  bool Any() const { return kind_ == Kind::Any && !noDot_; }

 private:
  enum class Kind : unsigned char { Any, Exact, Suffix, Prefix, Wild };
  Kind kind_ = Kind::Wild;
  bool noDot_ = false;    // only names without a dot
  bool alsoBare_ = false; // Wild: also the name that matches text_ without its final ".*"
  Text text_;             // the literal (Exact), the end (Suffix), the start (Prefix), all (Wild)
  const char16_t* upper_;
};

class FileMask {
 public:
  // Every file, no folder left out.
  FileMask() = default;
  // Never fails: what can't be a pattern is passed over (see above).
  static FileMask Parse(TextView text);

  // Every file is taken whatever its name or place: the walk need not ask.
  bool TakesEveryFile() const { return takeAll_ && skipFiles_.Empty(); }
  bool LeavesOutFolders() const { return !skipFolders_.Empty(); }

  // `folder`: where the entry lies below the searched folder, "" for the searched folder
  // itself, components separated by "\" or "/"; `name`: the entry's own name.
  bool TakesFile(TextView folder, TextView name) const {
    return !skipFiles_.Matches(folder, name) && (takeAll_ || take_.Matches(folder, name));
  }
  bool TakesFolder(TextView folder, TextView name) const {
    return !skipFolders_.Matches(folder, name);
  }

 private:
  // The patterns of one sign: names alone, and paths from the searched folder (the last
  // component the entry's name).
  struct Rules {
    std::vector<NamePattern> names;
    std::vector<std::vector<NamePattern>> paths;
    bool Empty() const { return names.empty() && paths.empty(); }
    bool Matches(TextView folder, TextView name) const;
  };
  Rules take_, skipFiles_, skipFolders_;
  bool takeAll_ = true;  // no pattern without a sign, or one that matches every name
};

}  // namespace pd::search::engine
