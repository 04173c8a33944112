#pragma once
// A search run: enumerates the place in walk order, scans the files on several threads,
// and hands the entries to its sink in exactly the order of the walk and of the hits, as
// a one-file-at-a-time scan would give them.
//
//   pd::search::AbortFlag abortSearch{0};
//   pd::search::SearchRun run({PlaceKind::Tree, folder, text, {caseMode}, 0}, abortSearch);
//   std::thread worker([&] { run.Run(sink); });   // never on the user-interface thread
//   ... abortSearch = pd::search::kAbort;           // stop at any time; Run returns soon
//
// Run never throws; the sink's functions are called on the thread that called Run, one
// at a time (but `render`, on the scanning threads). Hits come in batches of one file
// each, in order. The sink, the end codes and the run's bounds are in run_vocabulary.h.
#include <cstdint>

#include "common/text.h"
#include "search/engine/abort_flag.h"
#include "search/engine/file_mask.h"
#include "search/engine/file_system.h"
#include "search/engine/match_options.h"
#include "search/engine/run_vocabulary.h"

namespace pd::search::engine {

enum class PlaceKind {
  Tree,    // WalkFolderTree from the folder
  Folder,  // SearchFolder: the folder's own files
  File,    // the one file
};

struct SearchRequest {
  PlaceKind kind = PlaceKind::Tree;
  Text path;         // the folder (with or without a final separator) or the file
  Text searchText;   // SearchText
  MatchOptions options;  // how the text is compared with the lines
  unsigned threads = 0;  // scanning threads; 0 = one per core
  // A file larger than this is split into pieces of about this size, searched by several
  // threads at once (tests make it small).
  std::uint64_t pieceBytes = 8u << 20;
  // Which files of a folder or tree are searched and which folders are left out; a
  // one-file search takes no notice of it.
  FileMask mask;
};

class SearchRun {
 public:
  SearchRun(SearchRequest request, const AbortFlag& abort,
            FileSystem& fs = SystemFileSystem());
  // Runs to the end; blocks the calling thread. Runs once.
  RunEnd Run(const SearchSink& sink) noexcept;

 private:
  SearchRequest request_;
  const AbortFlag& abort_;
  FileSystem& fs_;
};

}  // namespace pd::search::engine
