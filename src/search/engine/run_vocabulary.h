#pragma once
// The words a search run and its pipeline share: the sink a run hands its entries to, how
// a run ends, and the bounds of what a run holds at once. search_run.h gives the run
// itself; run_pipeline.h and file_hits.h, which it is made of, need only these.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/text.h"
#include "search/engine/hit_batch.h"

namespace pd::search::engine {

struct SearchSink {
  // The file whose entries come next ("now scanning <path>" for the title): once for each
  // file whose turn has come, so the calls count the files searched.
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
  // Optional: at the end of a run whose regular expression could not be matched on some
  // lines to their ends (its limits, or lines longer than the window), how many.
  std::function<void(std::uint64_t lines)> limitedLines;
  // Optional: a file that could not be opened (missing by now, locked, not a file) or whose
  // reading failed, so that it was searched in part or not at all; after its hits, in
  // order, on the thread that gets them.
  std::function<void(const Text& path)> unreadable;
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

}  // namespace pd::search::engine
