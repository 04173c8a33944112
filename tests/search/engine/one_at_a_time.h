#pragma once
// The reference for the search-run tests: a one-file-at-a-time loop over the walk, each
// file read whole, decoded by the plain rules and searched by the plain matcher.
#include <string>
#include <vector>

#include "common/text.h"
#include "search/engine/file_system.h"
#include "search/engine/folder_walk.h"
#include "search/engine/line_matcher.h"
#include "search/engine/reference_ssf.h"

namespace pd::search::engine::test {

// The entries, and the files in walk order.
struct Expected {
  std::vector<std::string> entries;
  std::vector<std::string> files;
};

inline Expected OneAtATime(FileSystem& fs, const Text& top, TextView text, MatchOptions options) {
  Expected want;
  FileVisitor v = [&](const Text& p) {
    want.files.push_back(ToUtf8(p));
    auto src = fs.Open(p);
    if (!src) return true;
    std::string bytes;
    char buf[4096];
    for (long long r; (r = src->Read(buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(r));
    if (options.skipBinary && ReferenceIsBinary(bytes, 65536)) return true;
    for (auto& e : ReferenceSsfHits(p, ReferenceDecode(bytes, 65536), text, options.caseMode,
                                    options.foldWidthKana, kMaxLineText)
                       .entries)
      want.entries.push_back(ToUtf8(e));
    return true;
  };
  WalkFolderTree(fs, top, v);
  return want;
}

inline Expected OneAtATime(FileSystem& fs, const Text& top, TextView text, int mode) {
  return OneAtATime(fs, top, text, MatchOptions{mode});
}

}  // namespace pd::search::engine::test
