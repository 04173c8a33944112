#pragma once
// A part of a file's hits on its way from the scanning thread that found them to the
// committing one, and the lists chunks travel on.
#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

#include "search/engine/hit_batch.h"

namespace pd::search::engine::run {

// The batch, or the sink's rendering of it. The committer gives it back to the scanning
// thread that made it, so that its memory is used again there (a free on another thread
// would take that thread's heap lock).
struct Chunk {
  Chunk* next = nullptr;
  std::atomic<Chunk*>* home = nullptr;
  std::size_t bytes = 0;  // as the bounds count it
  HitBatch hits;
  std::string text;
};

inline void FreeChunks(Chunk* c) {
  while (c) delete std::exchange(c, c->next);
}

// Pushes onto a list that other threads push onto too; the taker exchanges the whole
// list, newest first.
inline void PushChunk(std::atomic<Chunk*>& list, Chunk* c) {
  c->next = list.load(std::memory_order_relaxed);
  while (!list.compare_exchange_weak(c->next, c, std::memory_order_release,
                                     std::memory_order_relaxed)) {
  }
}

// Where the committer gives a scanning thread's chunks back.
struct alignas(64) ChunkHome {
  std::atomic<Chunk*> chunks{nullptr};
};

}  // namespace pd::search::engine::run
