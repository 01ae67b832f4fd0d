// Output in blocks: both writers (the band records and the preview) fill a
// page-aligned buffer through raw pointers and hand it on at about 1 MiB, so
// the file is written in a few large calls and memory stays bounded for any
// drawing.
//
// Buffers are not zero-filled: a small run touches only the pages it uses.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

// Receives the output, block by block, in order.
using BlockSink = std::function<void(std::string_view)>;
// Receives blocks at their offsets in the output, from several threads at
// once, each block its own range.
using PositionedSink = std::function<void(uint64_t, std::string_view)>;

// Hands blocks to `sink` one after another, `written` counting the bytes
// so far (both must outlive the result).
inline BlockSink in_order(const PositionedSink& sink, uint64_t& written) {
  return [&sink, &written](std::string_view block) {
    sink(written, block);
    written += block.size();
  };
}

// 1 MiB: larger blocks gave nothing, and 2 MiB and more were sometimes much
// slower on ext4.
inline constexpr size_t kBlockSize = 1 << 20;

// A page-aligned, uninitialised byte buffer of a fixed capacity.
class OutputBuffer {
 public:
  explicit OutputBuffer(size_t capacity);

  char* begin() const { return data_.get(); }
  char* end() const { return end_; }
  size_t capacity() const { return capacity_; }
  // A record written past the capacity has already overrun the buffer:
  // the check only makes it fail loudly in builds with assertions.
  void set_end(char* end) {
    assert(end >= begin() && end <= begin() + capacity_);
    end_ = end;
  }
  size_t size() const { return static_cast<size_t>(end_ - begin()); }
  std::string_view view() const { return {begin(), size()}; }
  void clear() { end_ = begin(); }

 private:
  struct Delete {
    void operator()(char* p) const;
  };
  std::unique_ptr<char[], Delete> data_;
  size_t capacity_;
  char* end_;
};

// A buffer that a run cannot go on without: where there is no memory for
// it, a RunError that says its size.
OutputBuffer needed_buffer(size_t capacity);

// The room a buffer needs for blocks of kBlockSize and records of up to
// `slack` bytes.
constexpr size_t block_buffer_size(size_t slack) { return kBlockSize + slack; }

// Fills `buffer` (of block_buffer_size(slack), or `block` + slack) and
// hands it to `sink` each time it holds `block` bytes: a whole record of up
// to `slack` bytes can be written through cursor() before the fill level
// is checked, so no block is larger than `block` + slack. The writer keeps
// its own copy of the sink, so a lambda written in the call is safe.
class BlockWriter {
 public:
  BlockWriter(OutputBuffer& buffer, BlockSink sink, size_t block = kBlockSize)
      : buffer_(buffer), sink_(std::move(sink)), block_(block) {
    // Throws rather than asserts: a buffer too small for its blocks would
    // be written past its end.
    if (block_ >= buffer_.capacity())
      throw std::logic_error("a block must leave room for a record");
  }

  // Where the next record goes.
  char* cursor() const { return buffer_.end(); }
  // Takes the bytes up to `end` and hands the block on once it is full.
  void advance(char* end) {
    buffer_.set_end(end);
    if (buffer_.size() >= block_) flush();
  }
  // Copies `text` (of any length) in.
  void put(std::string_view text);
  // Hands on what is left.
  void flush();

 private:
  OutputBuffer& buffer_;
  BlockSink sink_;
  size_t block_;
};
