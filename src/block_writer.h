// Output in blocks: both writers (the band records and the preview) fill a
// page-aligned buffer through raw pointers and hand it on at about 1 MiB, so
// the file is written in a few large calls and memory stays bounded for any
// drawing.
//
// Buffers are not zero-filled: a small run touches only the pages it uses.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

// Receives the output, block by block, in order.
using BlockSink = std::function<void(std::string_view)>;

// 1 MiB: larger blocks gave nothing, and 2 MiB and more were sometimes much
// slower on ext4.
inline constexpr size_t kBlockSize = 1 << 20;

// A page-aligned, uninitialised byte buffer that can grow, keeping its
// bytes.
class OutputBuffer {
 public:
  explicit OutputBuffer(size_t capacity);

  char* begin() const { return data_.get(); }
  char* end() const { return end_; }
  void set_end(char* end) { end_ = end; }
  size_t size() const { return static_cast<size_t>(end_ - begin()); }
  size_t room() const { return capacity_ - size(); }
  std::string_view view() const { return {begin(), size()}; }
  void clear() { end_ = begin(); }
  // Doubles the capacity.
  void grow();

 private:
  struct Delete {
    void operator()(char* p) const;
  };
  std::unique_ptr<char[], Delete> data_;
  size_t capacity_;
  char* end_;
};

// A block buffer with room for `slack` bytes past the block size, so that a
// whole record can be written through cursor() before the fill level is
// checked.
class BlockWriter {
 public:
  BlockWriter(const BlockSink& sink, size_t slack);

  // Where the next record goes: room for `slack` bytes.
  char* cursor() const { return buffer_.end(); }
  // Takes the bytes up to `end` and hands the block on once it is full.
  void advance(char* end) {
    buffer_.set_end(end);
    if (buffer_.size() >= kBlockSize) flush();
  }
  // Copies `text` (of any length) in.
  void put(std::string_view text);
  // Hands on what is left.
  void finish() { flush(); }

 private:
  void flush();

  const BlockSink& sink_;
  OutputBuffer buffer_;
};

// The same interface over a buffer that grows instead of being handed on:
// a chunk formatted on a worker thread is kept whole until its turn.
class GrowingWriter {
 public:
  GrowingWriter(OutputBuffer& buffer, size_t slack)
      : buffer_(buffer), slack_(slack) {
    while (buffer_.room() < slack_) buffer_.grow();
  }
  char* cursor() const { return buffer_.end(); }
  void advance(char* end) {
    buffer_.set_end(end);
    while (buffer_.room() < slack_) buffer_.grow();
  }

 private:
  OutputBuffer& buffer_;
  size_t slack_;
};
