#pragma once
// Large files searched in pieces by several threads at once (see FileSplit).
#include <cstddef>
#include <cstdint>

#include "search/engine/file_hits.h"
#include "search/engine/piece_board.h"
#include "search/engine/run_pipeline.h"

namespace pd::search::engine::run {

// Searches piece i of a split file on this thread.
void RunPiece(Pipeline& p, FileSplit& split, std::size_t i, LineMatcher& matcher,
              const AbortFlag& abort, const SearchSink& sink, FileHits& maker);

// Searches file n, of `size` bytes, in pieces on the threads that have nothing else to
// do, and hands its hits over in order. False when the file is not worth splitting (the
// source then reads from the start again).
bool ScanInPieces(Pipeline& p, std::uint64_t n, const Text& path, ByteSource& source,
                  std::uint64_t size, std::uint64_t pieceBytes, LineMatcher& matcher,
                  const AbortFlag& abort, const SearchSink& sink, FileHits& hits);

}  // namespace pd::search::engine::run
