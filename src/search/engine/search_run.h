#pragma once
// A search run: enumerates the place in walk order, scans the files on several threads,
// and hands the entries to its sink in exactly the order of the walk and of the hits, as
// a one-file-at-a-time scan would give them.
//
//   pd::search::AbortFlag abortSearch{0};
//   pd::search::SearchRun run({PlaceKind::Tree, folder, text, caseMode, 0}, abortSearch);
//   std::thread worker([&] { run.Run(sink); });   // never on the user-interface thread
//   ... abortSearch = pd::search::kAbort;           // stop at any time; Run returns soon
//
// Run never throws; the sink's functions are called on the thread that called Run, one
// at a time. Hits come in batches of one file each, in order.
#include <cstdint>
#include <functional>
#include <vector>

#include "common/text.h"
#include "search/engine/file_system.h"
#include "search/engine/hit_batch.h"
#include "search/engine/line_matcher.h"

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
  int caseMode = 1;  // CaseMode: 0 regardless of case, 1 exact, other values no hits
  unsigned threads = 0;  // scanning threads; 0 = one per core
};

struct SearchSink {
  // The file whose entries come next ("now scanning <path>" for the title).
  std::function<void(const Text& path)> scanning;
  // The next hits of the file `path`, in results-list order; one file's hits may come in
  // several batches, one after another. The sink may take the batch's contents.
  std::function<void(const Text& path, HitBatch& hits)> hits;
};

enum class RunEnd {
  Finished,  // every file was scanned
  Stopped,   // the abort flag stopped it (or the sink asked for no more)
  Failed,    // an error outside any one file (a sink that threw, no memory)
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
