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
// each, in order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/text.h"
#include "search/engine/file_mask.h"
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
  MatchOptions options;  // how the text is compared with the lines
  unsigned threads = 0;  // scanning threads; 0 = one per core
  // A file larger than this is split into pieces of about this size, searched by several
  // threads at once (tests make it small).
  std::uint64_t pieceBytes = 8u << 20;
  // Which files of a folder or tree are searched and which folders are left out; a
  // one-file search takes no notice of it.
  FileMask mask;
};

struct SearchSink {
  // The file whose entries come next ("now scanning <path>" for the title).
  std::function<void(const Text& path)> scanning;
  // The next hits of the file `path`, in results-list order; one file's hits may come in
  // several batches, one after another. The sink may take the batch's contents.
  std::function<void(const Text& path, HitBatch& hits)> hits;
  // Optional: turns the next hits of `path` into the sink's own bytes (appended to out) on
  // the scanning thread that found them, so that the committing thread only passes them
  // on. When it is set, `write` gets those bytes in order instead of `hits` getting the
  // batches. It runs on several threads at once: it must touch nothing they share.
  std::function<void(const Text& path, const HitBatch& hits, std::string& out)> render;
  std::function<void(const Text& path, std::string& bytes)> write;
  // Optional, with `render`: about the bytes it makes of one hit. The bounds count them as
  // hits come (a long line with many hits makes far more bytes than its batch holds); a
  // piece of a large file whose rendering would pass its bound is searched again in
  // order, so the closer the estimate, the fewer are. Without it, a rough one.
  std::size_t (*renderedBytes)(std::size_t pathUnits, std::uint64_t line, std::uint64_t column,
                               std::size_t lineTextUnits) = nullptr;
};

// What a run holds at most between the walk and the sink: files in flight, the bytes of
// hits held for files after the one being passed on, of hits of that file not yet taken,
// and the size of the batches a scan hands over (each thread may hold one more).
constexpr std::uint64_t kRunFiles = 1u << 16;
constexpr std::size_t kRunHeldBytes = 64u << 20;
constexpr std::size_t kRunHeadBytes = 4u << 20;
constexpr std::size_t kRunBatchBytes = 64u << 10;
// The pieces of a split file that may be searched ahead of the one being passed on, and
// the bytes of hits each may hold until then; a piece with more is searched again when
// its turn comes, its hits passed on as they are found.
constexpr unsigned kRunPiecesAhead = 16;
constexpr std::size_t kRunPieceHeldBytes = 2u << 20;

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
