#pragma once
// One scanning thread's collecting of a file's hits, handed over in chunks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "search/engine/hit_batch.h"
#include "search/engine/hit_chunk.h"
#include "search/engine/line_matcher.h"
#include "search/engine/run_pipeline.h"
#include "search/engine/run_vocabulary.h"

namespace pd::search::engine::run {

// About what the sink's rendering makes of one hit: its own estimate, else its path, its
// line text and room for two numbers and a few marks, at two bytes a unit.
inline std::size_t RenderedBytes(const SearchSink& sink, const Text& path, std::uint64_t line,
                                 std::uint64_t column, TextView lineText) {
  if (sink.renderedBytes) return sink.renderedBytes(path.size(), line, column, lineText.size());
  constexpr std::size_t kNumbersAndMarks = 2 * 20 + 8;
  return 2 * (path.size() + lineText.size() + kNumbersAndMarks);
}

// Collects one file's hits at a time and hands them over in chunks of about
// kRunBatchBytes, made into the sink's own form when it has one.
class FileHits : public HitSink {
 public:
  FileHits(Pipeline& p, const SearchSink& sink, ChunkHome& home)
      : p_(p), sink_(sink), home_(home) {}
  ~FileHits() {
    for (Chunk* c : spare_) delete c;
  }

  void Begin(std::uint64_t n, const Text& path) {
    n_ = n;
    path_ = &path;
    batch_.clear();
    estimate_ = 0;
    lineOffset_ = 0;
    byteOffset_ = 0;
    encoding_ = Encoding::Undecided;
  }
  // Added to the line numbers of the hits that come next (those of a piece of the file),
  // and to their byte places (the piece's place in the file).
  void SetLineOffset(std::uint64_t lines, std::uint64_t bytes = 0) {
    lineOffset_ = lines;
    byteOffset_ = bytes;
  }

  bool Add(std::uint64_t line, std::uint64_t column, TextView lineText,
           std::size_t length) override {
    return AddAt(line, column, lineText, length, HitBatch::kNoByte, Encoding::Undecided);
  }
  bool AddAt(std::uint64_t line, std::uint64_t column, TextView lineText, std::size_t length,
             std::uint64_t lineByte, Encoding encoding) override {
    batch_.Add(line + lineOffset_, column, lineText, length,
               lineByte == HitBatch::kNoByte ? lineByte : lineByte + byteOffset_);
    if (encoding != Encoding::Undecided) encoding_ = encoding;
    batch_.SetEncoding(encoding_);
    if (sink_.render) estimate_ += RenderedBytes(sink_, *path_, line, column, lineText);
    if (batch_.Bytes() < kRunBatchBytes && estimate_ < kRunBatchBytes) return true;
    return Hand(false);
  }

  // Hands what is left over and marks the file done. False when the run stops.
  bool End() { return Hand(true); }
  // Hands what is held over, so that chunks made elsewhere may follow.
  bool Flush() { return batch_.empty() || Hand(false); }
  // Hands over a chunk made with Make, once there is room. False when the run stops.
  bool HandMade(Chunk* c) {
    if (!p_.WaitForRoom(n_)) {
      delete c;
      return false;
    }
    p_.Hand(n_, c, false);
    return true;
  }

  // A chunk of the sink's form of `batch`, which is left empty; it goes back to this
  // thread once passed on. The caller frees it if it is not handed over.
  Chunk* Make(const Text& path, HitBatch& batch) {
    std::unique_ptr<Chunk> c(NewChunk());
    Fill(*c, path, batch);
    return c.release();
  }

  // The sink's rendering or the handing over failed: the run has been stopped.
  bool failed = false;

 private:
  // Kept for use again, with buffers up to kSpareBytes; the others are let go.
  static constexpr std::size_t kSpareChunks = 32;
  static constexpr std::size_t kSpareBytes = 16u << 10;

  Chunk* NewChunk() {
    if (spare_.empty()) {
      for (Chunk* c = home_.chunks.exchange(nullptr, std::memory_order_acquire); c;) {
        Chunk* next = c->next;
        if (spare_.size() < kSpareChunks && c->text.capacity() <= kSpareBytes) spare_.push_back(c);
        else delete c;
        c = next;
      }
    }
    if (spare_.empty()) {
      auto c = std::make_unique<Chunk>();
      c->home = &home_.chunks;
      spare_.reserve(kSpareChunks);
      return c.release();
    }
    Chunk* c = spare_.back();
    spare_.pop_back();
    c->next = nullptr;
    return c;
  }

  void Fill(Chunk& c, const Text& path, HitBatch& batch) {
    if (sink_.render) {
      c.text.clear();
      sink_.render(path, batch, c.text);
      // What the bounds count is what is held: a used buffer much larger than its text is
      // made to fit.
      if (c.text.capacity() > 2 * c.text.size() + 256) c.text.shrink_to_fit();
      c.bytes = sizeof(Chunk) + c.text.capacity();
      batch.clear();  // keeps its buffers for the next chunk
    } else {
      c.hits = std::move(batch);
      batch = HitBatch();
      c.bytes = sizeof(Chunk) + c.hits.Bytes();
    }
  }

  bool Hand(bool done) {
    try {
      std::unique_ptr<Chunk> c;
      if (!batch_.empty()) {
        c.reset(NewChunk());
        Fill(*c, *path_, batch_);
        estimate_ = 0;
        if (!p_.WaitForRoom(n_)) return false;
      }
      p_.Hand(n_, c.release(), done);
      return true;
    } catch (...) {
      failed = true;
      p_.Fail();
      return false;
    }
  }

  Pipeline& p_;
  const SearchSink& sink_;
  ChunkHome& home_;
  std::vector<Chunk*> spare_;
  std::uint64_t n_ = 0;
  const Text* path_ = nullptr;
  HitBatch batch_;
  std::size_t estimate_ = 0;
  std::uint64_t lineOffset_ = 0;
  std::uint64_t byteOffset_ = 0;
  Encoding encoding_ = Encoding::Undecided;  // the file's, once decided: every batch carries it
};

}  // namespace pd::search::engine::run
